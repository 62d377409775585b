/*
 * Runs command lines through parse_run_options and checks which alternative of ParsedOptions comes
 * back and what it holds. The settings are passed in as a map next to the arguments, so a case
 * states its whole input. Rejected input sits in tables with the full message text, which makes a
 * change of wording fail here. Rows with two faults, or with a bad setting that must go unread,
 * fix the order in which the parser reads and checks. The last test leaves the parser aside and
 * looks at process_environment, with variables that are really set.
 */
#include "golden_runner/runner/options.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "golden_runner/runner/settings.h"
#include "test_support/scoped_environment.h"

namespace runner {
namespace {

using Env = std::map<std::string, std::string>;
using Args = std::vector<std::string>;

// Half of the permission for experimental options: the command line must also carry `-Z
// unstable-options`. Tests below set it to empty text with the same effect, so the value need not
// be "1".
const Env kExperimental{{settings::kExperimental, "1"}};

// A key that is not in `env` is an unset setting, which differs from one set to empty text.
Settings lookup(const Env& env) { return Settings(Settings::Values(env.begin(), env.end())); }

// Puts a program name in front, since the parser takes the whole argument vector: {"-q"} arrives
// as {"suite", "-q"}. `args` is taken by value because of that insertion.
ParsedOptions parse(Args args, const Env& env = {}) {
  args.insert(args.begin(), "suite");
  return parse_run_options(args, lookup(env));
}

// For input that must be accepted. Any other alternative is recorded as a failure with its
// message, and default options are returned so that the calling test goes on. ASSERT macros cannot
// be used here, as they need a function returning void. Callers also rely on this to show that a
// bad setting was not read.
RunOptions parse_ok(const Args& args, const Env& env = {}) {
  ParsedOptions parsed = parse(args, env);
  if (const auto* error = std::get_if<OptionError>(&parsed)) ADD_FAILURE() << error->message;
  if (const auto* failure = std::get_if<SettingFailure>(&parsed)) ADD_FAILURE() << failure->message;
  if (std::holds_alternative<HelpRequested>(parsed)) ADD_FAILURE() << "help requested";
  if (auto* options = std::get_if<RunOptions>(&parsed)) return std::move(*options);
  return {};
}

// Faults in reading the arguments win over help: `--bogus --help` is an error, while the help test
// below shows that faulty values are not.
TEST(ParseRunOptions, RejectsEachInvalidCommandLineWithItsMessage) {
  // Starts with a space because it is appended to the quoted name, as in `The "shuffle" flag is
  // only accepted on ...`.
  const std::string no_permission =
      " is only accepted on the experimental channel of the "
      "runner: pass -Z unstable-options with "
      "TEST_RUNNER_EXPERIMENTAL set";
  // Where a row has several faults, the expected message shows a fixed order of checks, not the
  // order of the arguments. `--shuffle --force-run-in-process` names the second flag, `--format
  // xml --color bad` complains about the color, and the conflict of the two ignored flags comes
  // before a thread count of 0. A repeated --no-capture likewise does not take the message from a
  // repeated --list.
  struct Case {
    Args args;
    Env env;
    std::string message;
  } cases[] = {
      // Reading the arguments.
      {{"--bogus", "--help"}, {}, "Unrecognized option: 'bogus'"},
      {{"-x"}, {}, "Unrecognized option: 'x'"},
      {{"-hqx"}, {}, "Unrecognized option: 'x'"},
      {{"-q\xC3\xA9"}, {}, "Unrecognized option: '\xC3\xA9'"},  // a letter, not a byte
      {{"--Z"}, {}, "Unrecognized option: 'Z'"},
      {{"--list=1"}, {}, "Option 'list' does not take an argument"},
      {{"--help="}, {}, "Option 'help' does not take an argument"},
      {{"--test-threads"}, {}, "Argument to option 'test-threads' missing"},
      {{"-q", "-Z"}, kExperimental, "Argument to option 'Z' missing"},
      {{"--list", "--list"}, {}, "Option 'list' given more than once"},
      {{"-q", "--quiet"}, {}, "Option 'quiet' given more than once"},
      {{"-h", "--help"}, {}, "Option 'help' given more than once"},
      {{"-Zunstable-options", "-Z", "unstable-options"},
       kExperimental,
       "Option 'Z' given more than once"},
      {{"--no-capture", "--list", "--no-capture", "--list"},
       {},
       "Option 'list' given more than once"},
      // Experimental permission.
      {{"-Z", "unstable-options"},
       {},
       "the option `Z` is only accepted when TEST_RUNNER_EXPERIMENTAL is set (a development "
       "build of the runner)"},
      {{"-Z", "foo"}, kExperimental, "Unrecognized option to `Z`"},
      {{"-Zunstable"}, kExperimental, "Unrecognized option to `Z`"},
      {{"--fail-fast"}, {}, "The \"fail-fast\" flag" + no_permission},
      {{"--shuffle", "--force-run-in-process"},
       {},
       "The \"force-run-in-process\" flag" + no_permission},
      {{"--shuffle", "--exclude-expects-failure"},
       {},
       "The \"exclude-expects-failure\" flag" + no_permission},
      {{"--ensure-time", "--report-time"}, {}, "The \"report-time\" flag" + no_permission},
      {{"--shuffle-seed", "1", "--shuffle"}, {}, "The \"shuffle\" flag" + no_permission},
      {{"--shuffle-seed", "1"}, {}, "The \"shuffle-seed\" option" + no_permission},
      {{"--shuffle"},
       {{settings::kShuffle, "1"}, {settings::kExperimental, "1"}},
       "The \"shuffle\" flag" + no_permission},
      // Values.
      {{"-Zunstable-options", "--shuffle-seed", "x"},
       kExperimental,
       "argument for --shuffle-seed must be a number (error: invalid digit found in string)"},
      {{"-Zunstable-options", "--shuffle-seed=18446744073709551616"},
       kExperimental,
       "argument for --shuffle-seed must be a number (error: number too large to fit in target "
       "type)"},
      {{"--ignored", "--include-ignored"},
       {},
       "the options --include-ignored and --ignored are mutually exclusive"},
      {{"--test-threads", "0", "--ignored", "--include-ignored"},
       {},
       "the options --include-ignored and --ignored are mutually exclusive"},
      {{"--test-threads", "0"}, {}, "argument for --test-threads must not be 0"},
      {{"--test-threads", "+0"}, {}, "argument for --test-threads must not be 0"},
      {{"--test-threads", "x"},
       {},
       "argument for --test-threads must be a number > 0 (error: invalid digit found in string)"},
      {{"--test-threads="},
       {},
       "argument for --test-threads must be a number > 0 (error: cannot parse integer from empty "
       "string)"},
      {{"--test-threads", "-1"},
       {},
       "argument for --test-threads must be a number > 0 (error: invalid digit found in string)"},
      {{"--test-threads", "+"},
       {},
       "argument for --test-threads must be a number > 0 (error: invalid digit found in string)"},
      {{"--test-threads", " 2"},
       {},
       "argument for --test-threads must be a number > 0 (error: invalid digit found in string)"},
      {{"--test-threads", "18446744073709551616"},
       {},
       "argument for --test-threads must be a number > 0 (error: number too large to fit in "
       "target type)"},
      {{"--color", "sometimes"},
       {},
       "argument for --color must be auto, always, or never (was sometimes)"},
      {{"--color=Always"}, {}, "argument for --color must be auto, always, or never (was Always)"},
      {{"--format", "xml", "--color", "bad"},
       {},
       "argument for --color must be auto, always, or never (was bad)"},
      {{"--format", "json"},
       {},
       "The \"json\" format is only accepted with -Z unstable-options (TEST_RUNNER_EXPERIMENTAL "
       "set)"},
      {{"--format=junit"},
       kExperimental,
       "The \"junit\" format is only accepted with -Z unstable-options (TEST_RUNNER_EXPERIMENTAL "
       "set)"},
      {{"--format", "xml"},
       {},
       "argument for --format must be pretty, terse, json or junit (was xml)"},
  };
  // A row that yields no OptionError ends the test, because `error` is dereferenced next. A wrong
  // message only records a failure, so the remaining rows still run.
  for (const auto& c : cases) {
    const ParsedOptions parsed = parse(c.args, c.env);
    const auto* error = std::get_if<OptionError>(&parsed);
    ASSERT_NE(error, nullptr) << testing::PrintToString(c.args);
    EXPECT_EQ(error->message, c.message) << testing::PrintToString(c.args);
  }
}

// A bad setting comes back as SettingFailure, a different alternative from the OptionError of a
// bad command line, so a caller can tell the two apart.
TEST(ParseRunOptions, MalformedSettingsStopTheExecutable) {
  const Args report_time{"-Zunstable-options", "--report-time"};
  // Adds the experimental setting to a copy of the row's settings. Its empty value is enough,
  // because being set is what counts here.
  const auto with_permission = [](Env env) {
    env[settings::kExperimental] = "";
    return env;
  };
  // The threshold text is split at its first comma only: "1,2,3" gives "1" and "2,3", and the
  // second part is the one reported. "," gives an empty first part, so that message ends right
  // after "got ". "200,100" reads well as two numbers but has the warning time above the critical
  // one.
  struct Case {
    Args args;
    Env env;
    std::string message;
  } cases[] = {
      {report_time, with_permission({{settings::kTimeUnit, "100"}}),
       "Duration variable TEST_RUNNER_TIME_UNIT expected to have 2 numbers separated by comma, "
       "but got 100"},
      {report_time, with_permission({{settings::kTimeIntegration, "1,2,3"}}),
       "Duration value in variable TEST_RUNNER_TIME_INTEGRATION is expected to be a number, but "
       "got 2,3"},
      {report_time, with_permission({{settings::kTimeDoc, "x,5"}}),
       "Duration value in variable TEST_RUNNER_TIME_DOC is expected to be a number, but got x"},
      {report_time, with_permission({{settings::kTimeDoc, ","}}),
       "Duration value in variable TEST_RUNNER_TIME_DOC is expected to be a number, but got "},
      {report_time, with_permission({{settings::kTimeUnit, "200,100"}}),
       "Test execution warn time should be less or equal to the critical time"},
      // The kinds are read in order: unit first.
      {report_time, with_permission({{settings::kTimeDoc, "1"}, {settings::kTimeUnit, "2"}}),
       "Duration variable TEST_RUNNER_TIME_UNIT expected to have 2 numbers separated by comma, "
       "but got 2"},
      // Thresholds are read before the later options are checked.
      {{"-Zunstable-options", "--ensure-time", "--test-threads", "0"},
       with_permission({{settings::kTimeUnit, "5"}}),
       "Duration variable TEST_RUNNER_TIME_UNIT expected to have 2 numbers separated by comma, "
       "but got 5"},
      {{"-Zunstable-options"},
       with_permission({{settings::kShuffleSeed, "abc"}}),
       "TEST_RUNNER_SHUFFLE_SEED is `abc`, should be a number."},
      {{"-Zunstable-options"},
       with_permission({{settings::kShuffleSeed, "-1"}}),
       "TEST_RUNNER_SHUFFLE_SEED is `-1`, should be a number."},
  };
  // `failure` must be non-null before its message is compared, hence ASSERT first and EXPECT
  // second.
  for (const auto& c : cases) {
    const ParsedOptions parsed = parse(c.args, c.env);
    const auto* failure = std::get_if<SettingFailure>(&parsed);
    ASSERT_NE(failure, nullptr) << testing::PrintToString(c.args);
    EXPECT_EQ(failure->message, c.message);
  }
}

// Without the option the setting decides, and a set but unusable value is an error instead of
// falling back to a default.
TEST(ParseRunOptions, TheThreadCountIsTheOptionElseAPositiveSetting) {
  // The settings "abc" and "0" would be a SettingFailure if they were read, so the last two rows
  // can pass only when the parser leaves them alone.
  const struct {
    Args args;
    std::string setting;
    std::optional<std::size_t> threads;
  } accepted[] = {
      {{}, "5", 5},
      {{}, "+2", 2},
      // The option wins, and a listing starts no thread: neither reads it.
      {{"--test-threads", "3"}, "abc", 3},
      {{"--list"}, "0", std::nullopt},
  };
  for (const auto& c : accepted) {
    EXPECT_EQ(parse_ok(c.args, {{settings::kThreads, c.setting}}).test_threads, c.threads)
        << c.setting;
  }
  // With neither option nor setting the count stays empty; the parser does not fill in a number
  // itself.
  EXPECT_EQ(parse_ok({}).test_threads, std::nullopt);

  // Spaces are not trimmed, and empty text is not treated as unset. A leading plus is fine before
  // digits, as "+2" shows above, but not alone. The last value is too large for 64 bits and gets
  // the same message as text that is no number.
  for (const char* value : {"0", "-1", "abc", " 2", "2 ", "", "+", "99999999999999999999999"}) {
    const ParsedOptions parsed = parse({}, {{settings::kThreads, value}});
    const auto* failure = std::get_if<SettingFailure>(&parsed);
    ASSERT_NE(failure, nullptr) << "accepted `" << value << "`";
    EXPECT_EQ(failure->message,
              fmt::format("TEST_RUNNER_THREADS is `{}`, should be a positive integer.", value));
  }
  // Every problem of the command line comes first.
  const ParsedOptions both = parse({"--color", "sometimes"}, {{settings::kThreads, "0"}});
  // This order holds for the thread count but not for every setting: a malformed time threshold is
  // reported ahead of `--test-threads 0`, as the table of malformed settings shows.
  EXPECT_TRUE(std::holds_alternative<OptionError>(both));
}

// Help needs no permission and no consistent values, so a user with a wrong command line can still
// read it. Each row but the bundled `-hq` and `-qh` and the plain `-h` would be an error without
// the help flag.
TEST(ParseRunOptions, HelpComesBeforeEveryCheckOfValues) {
  for (const Args& args : std::vector<Args>{
           {"-h"},
           {"-hq"},
           {"-qh"},
           {"--test-threads", "0", "--help"},
           {"--format", "json", "-h", "--shuffle"},
           {"-Zfoo", "--help"},
           {"--ignored", "--include-ignored", "-h"},
       }) {
    EXPECT_TRUE(std::holds_alternative<HelpRequested>(parse(args))) << testing::PrintToString(args);
  }
  // After "--" it is a filter, like any other text.
  EXPECT_EQ(parse_ok({"--", "--help"}).filters, Args{"--help"});
}

// An option that needs a value takes the next argument even if it looks like an option, so `--skip
// --list` skips the text "--list" and starts no listing. A lone "-" is a filter. The first "--"
// ends the options and is dropped; after it `-q` no longer makes the format terse, and a second
// "--" is itself a filter.
TEST(ParseRunOptions, ReadsFiltersAndValuesWhereverTheyStand) {
  const RunOptions options =
      parse_ok({"alpha", "--exact", "-", "--skip", "--list", "beta", "--skip=-q", "--test-threads",
                "+2", "--", "--list", "-q", "--"});
  EXPECT_EQ(options.filters, (Args{"alpha", "-", "beta", "--list", "-q", "--"}));
  EXPECT_EQ(options.skip, (Args{"--list", "-q"}));
  EXPECT_TRUE(options.exact);
  EXPECT_FALSE(options.list);
  EXPECT_EQ(options.format, OutputFormat::pretty);
  EXPECT_EQ(options.test_threads, 2u);
}

TEST(ParseRunOptions, SetsWhatEachStableOptionNames) {
  EXPECT_EQ(parse_ok({"-q"}).format, OutputFormat::terse);
  // An explicit format wins over --quiet, which on its own selects terse.
  EXPECT_EQ(parse_ok({"--quiet", "--format", "pretty"}).format, OutputFormat::pretty);
  EXPECT_EQ(parse_ok({"--format=terse"}).format, OutputFormat::terse);
  EXPECT_EQ(parse_ok({"--color", "always"}).color, ColorConfig::always);
  EXPECT_EQ(parse_ok({"--color=never"}).color, ColorConfig::never);
  EXPECT_EQ(parse_ok({"--color", "auto"}).color, ColorConfig::auto_);
  EXPECT_EQ(parse_ok({"--ignored"}).ignored, IgnoredSelection::only);
  EXPECT_EQ(parse_ok({"--include-ignored"}).ignored, IgnoredSelection::include);
  EXPECT_TRUE(parse_ok({"--list"}).list);
  EXPECT_TRUE(parse_ok({"--show-output"}).show_output);
  EXPECT_EQ(parse_ok({"--logfile", "run.log"}).log_file, "run.log");

  // --bench alone turns the tests off; --test beside it keeps both on.
  const RunOptions bench = parse_ok({"--bench"});
  EXPECT_TRUE(bench.run_benchmarks);
  EXPECT_FALSE(bench.run_tests);
  const RunOptions both = parse_ok({"--test", "--bench"});
  EXPECT_TRUE(both.run_benchmarks);
  EXPECT_TRUE(both.run_tests);
}

// The setting is off when absent or "0", and on for "1" and even for empty text. A flag wins over
// a setting of "0". The two spellings given together do not count as a repeated option.
TEST(ParseRunOptions, CaptureFollowsTheFlagsElseTheSetting) {
  struct Case {
    Args args;
    std::optional<std::string> setting;
    bool no_capture;
  } cases[] = {
      {{}, std::nullopt, false},
      {{}, "0", false},
      {{}, "1", true},
      {{}, "", true},
      {{"--no-capture"}, std::nullopt, true},
      {{"--nocapture"}, "0", true},
      {{"--nocapture", "--no-capture"}, std::nullopt, true},
  };
  for (const auto& c : cases) {
    Env env;
    // The key is added only when the row has a value, because absent and empty text lead to
    // opposite results.
    if (c.setting) env[settings::kNoCapture] = *c.setting;
    EXPECT_EQ(parse_ok(c.args, env).no_capture, c.no_capture)
        << testing::PrintToString(c.args) << " " << c.setting.value_or("(unset)");
  }
}

// With both halves of the permission present, the options that the error table rejects are
// accepted. The seed "+42" also shows that a sign is allowed, as for the thread count.
TEST(ParseRunOptions, ExperimentalOptionsNeedBothTheFlagAndTheSetting) {
  const RunOptions options =
      parse_ok({"-Z", "unstable-options", "--force-run-in-process", "--exclude-expects-failure",
                "--fail-fast", "--shuffle", "--shuffle-seed", "+42", "--format", "json"},
               {{settings::kExperimental, ""}});
  EXPECT_TRUE(options.force_run_in_process);
  EXPECT_TRUE(options.exclude_expects_failure);
  EXPECT_TRUE(options.fail_fast);
  EXPECT_TRUE(options.shuffle);
  EXPECT_EQ(options.shuffle_seed, 42u);
  EXPECT_EQ(options.format, OutputFormat::json);
  EXPECT_EQ(parse_ok({"-Zunstable-options", "--format=junit"}, kExperimental).format,
            OutputFormat::junit);
  // The largest 64-bit value is the last one accepted; one more is the "too large" row of the
  // error table.
  EXPECT_EQ(
      parse_ok({"-Zunstable-options", "--shuffle-seed", "18446744073709551615"}, kExperimental)
          .shuffle_seed,
      18446744073709551615u);
}

// Shuffle settings without `-Z unstable-options` are passed over silently, unlike the shuffle
// options, which are an error. An environment shared by several runs therefore does not break a
// stable one.
TEST(ParseRunOptions, ShuffleSettingsApplyOnlyWithPermission) {
  const Env settings_on{{settings::kShuffle, "1"}, {settings::kShuffleSeed, "7"}};
  Env permitted = settings_on;
  // `permitted` has only the setting's half of the permission; each call below decides whether to
  // add the flag.
  permitted[settings::kExperimental] = "1";

  const RunOptions stable = parse_ok({}, permitted);
  EXPECT_FALSE(stable.shuffle);
  EXPECT_FALSE(stable.shuffle_seed.has_value());

  const RunOptions experimental = parse_ok({"-Zunstable-options"}, permitted);
  EXPECT_TRUE(experimental.shuffle);
  EXPECT_EQ(experimental.shuffle_seed, 7u);

  Env shuffle_off = permitted;
  // "0" switches the setting off although it is present.
  shuffle_off[settings::kShuffle] = "0";
  EXPECT_FALSE(parse_ok({"-Zunstable-options"}, shuffle_off).shuffle);

  // The option wins over the setting, which is then not read at all.
  Env bad_seed = permitted;
  // Text that would stop the run if read, so the seed of 3 shows that the option was taken without
  // looking at it.
  bad_seed[settings::kShuffleSeed] = "not a number";
  EXPECT_EQ(parse_ok({"-Zunstable-options", "--shuffle-seed", "3"}, bad_seed).shuffle_seed, 3u);
}

// Covers the built-in thresholds, those taken from settings, and the choice between them by kind
// of test.
TEST(ParseRunOptions, TimingThresholdsComeFromTheSettings) {
  using std::chrono::milliseconds;
  // No threshold is set here, so the limits are the defaults. --report-time only reports, while
  // --ensure-time below also sets enforce_limits.
  const RunOptions reported = parse_ok({"-Zunstable-options", "--report-time"}, kExperimental);
  ASSERT_TRUE(reported.timing.has_value());
  EXPECT_FALSE(reported.timing->enforce_limits);
  EXPECT_EQ(reported.timing->unit_limits.warn, milliseconds(50));
  EXPECT_EQ(reported.timing->unit_limits.critical, milliseconds(100));
  EXPECT_EQ(reported.timing->integration_limits.critical, milliseconds(1000));

  Env env = kExperimental;
  env[settings::kTimeUnit] = "10,20";
  // Equal warning and critical times are allowed; only a warning time above the critical one is
  // refused.
  env[settings::kTimeDoc] = "7,7";
  // A warning time of 0 is valid, and the critical time is the largest unsigned 64-bit number,
  // which must be capped instead of wrapping to a negative duration.
  env[settings::kTimeIntegration] = "0,18446744073709551615";
  const RunOptions ensured = parse_ok({"-Zunstable-options", "--ensure-time"}, env);
  ASSERT_TRUE(ensured.timing.has_value());
  EXPECT_TRUE(ensured.timing->enforce_limits);
  EXPECT_EQ(ensured.timing->unit_limits.warn, milliseconds(10));
  EXPECT_EQ(ensured.timing->unit_limits.critical, milliseconds(20));
  EXPECT_EQ(ensured.timing->documentation_limits.warn, milliseconds(7));
  EXPECT_EQ(ensured.timing->documentation_limits.critical, milliseconds(7));
  // More milliseconds than a duration holds still means "never too slow".
  EXPECT_EQ(ensured.timing->integration_limits.critical, milliseconds::max());
  // Each kind uses its own thresholds; unknown always 60 s and 120 s.
  EXPECT_EQ(ensured.timing->limits_for(TestKind::unit).critical, milliseconds(20));
  EXPECT_EQ(ensured.timing->limits_for(TestKind::documentation).warn, milliseconds(7));
  EXPECT_EQ(ensured.timing->limits_for(TestKind::unknown).warn, std::chrono::seconds(60));
  EXPECT_EQ(ensured.timing->limits_for(TestKind::unknown).critical, std::chrono::seconds(120));

  // Without a timing option the settings are not read.
  Env broken = kExperimental;
  // Not a pair of numbers, so it would be a SettingFailure if the parser read the thresholds here.
  broken[settings::kTimeUnit] = "broken";
  EXPECT_FALSE(parse_ok({"-Zunstable-options"}, broken).timing.has_value());
}

// Callers of the lookup see either valid text or nothing, so they need no case of their own for
// broken bytes.
TEST(ProcessEnvironment, TreatsTextThatIsNotUnicodeAsAbsent) {
  const std::string name = "RUNNER_OPTIONS_TEST_SETTING";
  // Made once, before the variables below change, so the lookup has to consult the environment at
  // each call and not keep a copy.
  const EnvLookup env = process_environment();
  {
    const test_support::ScopedEnvironment setting(name, "value \xC3\xA9");
    EXPECT_EQ(env(name), "value \xC3\xA9");
  }
  {
    // Empty text is a value and must not turn into nullopt, since several settings count as on
    // when set to nothing.
    const test_support::ScopedEnvironment setting(name, "");
    EXPECT_EQ(env(name), "");
  }
  {
    const auto setting = test_support::ScopedEnvironment::not_unicode(name);
    EXPECT_EQ(env(name), std::nullopt);
  }
  const test_support::ScopedEnvironment removed(name, std::nullopt);
  EXPECT_EQ(env(name), std::nullopt);
}

}  // namespace
}  // namespace runner

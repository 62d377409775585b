/*
 * Holds the command-line options as one constant table and finds rows in it by long name or by
 * letter. The argument reader looks up a row for each option it meets and stores the values under
 * the row's id; later steps walk the same table to find repeats, refuse experimental options and
 * set plain flags. A row's position must therefore equal its id, which is checked while compiling.
 * The table never changes, so the pointers and the span handed out stay valid for the whole run.
 */
#include "option_table.h"

#include <array>

namespace runner {
namespace {

// Both timing options read the same settings; the sentence is kept once.
#define RUNNER_THRESHOLD_SETTINGS                                                            \
  "The thresholds are read from TEST_RUNNER_TIME_UNIT, TEST_RUNNER_TIME_INTEGRATION and "    \
  "TEST_RUNNER_TIME_DOC, each written as WARN_MS,CRITICAL_MS: two numbers of milliseconds, " \
  "warn first."

using enum OptionId;

// Row order decides which problem is reported: with --shuffle and --fail-fast both refused as
// experimental, fail-fast is named, whichever came first on the command line. A row with `.flag`
// needs no further code, since read_flags sets its field; a row without one has an effect only if
// some step asks for its id. `.value_hint` is more than help text: when it is not empty, the
// option takes a value. Names are written without dashes, because the reader strips them before
// the lookup. `nocapture` has an id of its own, so giving it along with `no-capture` does not
// count as a repeat.
constexpr std::array kTable{
    OptionSpec{.id = include_ignored,
               .long_name = "include-ignored",
               .description = "Run ignored and not ignored tests"},
    OptionSpec{.id = ignored, .long_name = "ignored", .description = "Run only ignored tests"},
    OptionSpec{.id = force_run_in_process,
               .long_name = "force-run-in-process",
               .experimental = true,
               .description = "Run tests in this process even where a failure aborts the process "
                              "instead of unwinding (accepted without effect: every test already "
                              "runs in this process)",
               .flag = &RunOptions::force_run_in_process},
    OptionSpec{.id = exclude_expects_failure,
               .long_name = "exclude-expects-failure",
               .experimental = true,
               .description = "Exclude tests marked to pass only by failing",
               .flag = &RunOptions::exclude_expects_failure},
    OptionSpec{.id = test, .long_name = "test", .description = "Run tests and not benchmarks"},
    OptionSpec{.id = bench, .long_name = "bench", .description = "Run benchmarks instead of tests"},
    OptionSpec{.id = list,
               .long_name = "list",
               .description = "List all tests and benchmarks",
               .flag = &RunOptions::list},
    OptionSpec{.id = fail_fast,
               .long_name = "fail-fast",
               .experimental = true,
               .description = "Don't start new tests after the first failure",
               .flag = &RunOptions::fail_fast},
    OptionSpec{
        .id = help, .short_name = "h", .long_name = "help", .description = "Display this message"},
    OptionSpec{.id = logfile,
               .long_name = "logfile",
               .value_hint = "PATH",
               .description = "Write logs to the specified file (deprecated)"},
    OptionSpec{.id = no_capture,
               .long_name = "no-capture",
               .description = "don't capture stdout/stderr of each task, allow printing directly"},
    OptionSpec{.id = test_threads,
               .long_name = "test-threads",
               .value_hint = "n_threads",
               .description = "Number of threads used for running tests in parallel"},
    OptionSpec{.id = skip,
               .long_name = "skip",
               .value_hint = "FILTER",
               .repeatable = true,
               .description = "Skip tests whose names contain FILTER (this flag can be used "
                              "multiple times)"},
    OptionSpec{.id = quiet,
               .short_name = "q",
               .long_name = "quiet",
               .description = "Display one character per test instead of one line. Alias to "
                              "--format=terse"},
    OptionSpec{.id = exact,
               .long_name = "exact",
               .description = "Exactly match filters rather than by substring",
               .flag = &RunOptions::exact},
    OptionSpec{.id = color,
               .long_name = "color",
               .value_hint = "auto|always|never",
               .description =
                   "Configure coloring of output:\n"
                   "auto   = colorize if stdout is a tty and tests are run on serially (default);\n"
                   "always = always colorize output;\n"
                   "never  = never colorize output;"},
    OptionSpec{.id = format,
               .long_name = "format",
               .value_hint = "pretty|terse|json|junit",
               .description = "Configure formatting of output:\n"
                              "pretty = Print verbose output;\n"
                              "terse  = Display one character per test;\n"
                              "json   = Output a json document;\n"
                              "junit  = Output a JUnit document"},
    OptionSpec{.id = show_output,
               .long_name = "show-output",
               .description = "Show captured stdout of successful tests",
               .flag = &RunOptions::show_output},
    OptionSpec{.id = unstable,
               .short_name = "Z",
               .value_hint = "unstable-options",
               .description = "Enable experimental options (only when TEST_RUNNER_EXPERIMENTAL "
                              "is set).\n"
                              "unstable-options = allow the use of experimental features"},
    OptionSpec{.id = report_time,
               .long_name = "report-time",
               .experimental = true,
               .description = "Show execution time of each test.\n" RUNNER_THRESHOLD_SETTINGS
                              "\nA test is marked slow from the warn time on and too slow from "
                              "the critical time on.\n"
                              "Not available for --format=terse"},
    OptionSpec{
        .id = ensure_time,
        .long_name = "ensure-time",
        .experimental = true,
        .description =
            "Treat excess of the test execution time limit as error.\n" RUNNER_THRESHOLD_SETTINGS
            "\nThe critical time is the limit a test must not exceed."},
    OptionSpec{.id = shuffle,
               .long_name = "shuffle",
               .experimental = true,
               .description = "Run tests in random order"},
    OptionSpec{.id = shuffle_seed,
               .long_name = "shuffle-seed",
               .value_hint = "SEED",
               .experimental = true,
               .description = "Run tests in random order; seed the random number generator with "
                              "SEED"},
    OptionSpec{.id = nocapture,
               .long_name = "nocapture",
               .hidden = true,
               .description = "Deprecated, use `--no-capture`"},
};

#undef RUNNER_THRESHOLD_SETTINGS

// Compares each row's id with its position. Swapping the first two rows would put id 1 at position
// 0 and return false. Only rows that are present get looked at, so an id added at the end of
// OptionId needs its row added by hand.
constexpr bool ids_follow_table_order() {
  for (std::size_t i = 0; i < kTable.size(); ++i)
    if (static_cast<std::size_t>(kTable[i].id) != i) return false;
  return true;
}
// ReadArguments makes one slot per row and indexes it by id without a bounds check. Ids equal to
// positions are distinct and below the row count, so the index of a row's id stays in range and no
// two options share a slot.
static_assert(ids_follow_table_order(), "the argument reader keeps what it read at the id's index");

}  // namespace

// The span views the table itself and copies nothing; its size is also the number of slots the
// argument reader makes.
std::span<const OptionSpec> option_table() { return kTable; }

// Expects the name without "--" and without "=value". The whole name must match, case included:
// "shuffle" does not find the "shuffle-seed" row, and a shortened "shuf" finds nothing.
const OptionSpec* find_long_option(std::string_view name) {
  // The `unstable` row has an empty long name, so without this line an argument such as "--=x",
  // whose name part is empty, would find it.
  if (name.empty()) return nullptr;
  for (const OptionSpec& definition : kTable)
    if (definition.long_name == name) return &definition;
  return nullptr;
}

// `letter` is one whole character, which may be several bytes, so it is compared as text and not
// as a single char.
const OptionSpec* find_short_option(std::string_view letter) {
  // The first row has no short name, so an empty letter would otherwise match `include_ignored`.
  if (letter.empty()) return nullptr;
  for (const OptionSpec& definition : kTable)
    if (definition.short_name == letter) return &definition;
  return nullptr;
}

}  // namespace runner

#pragma once

// Tests, their registration, and the failures that end them.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <source_location>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "golden_runner/runner/large_text.h"

namespace runner {

enum class TestKind { unit, integration, documentation, unknown };

// Whether a test passes only by raising a failure (whose message must
// contain `text` when one is given).
struct ExpectsFailure {
  enum class Mode { no, yes, yes_with_text };
  Mode mode = Mode::no;
  std::string text;
};

// An entry returns nothing on success, or a failure message.
using TestEntry = std::function<std::optional<std::string>()>;

class Bencher;
// A benchmark's body, measured through the Bencher (runner/bench.h).
using BenchEntry = std::function<void(Bencher&)>;

struct TestRecord {
  std::string name;
  bool ignore = false;
  std::optional<std::string> ignore_message;
  std::string source_path;  // relative to the project root
  std::uint32_t start_line = 0;
  std::uint32_t start_col = 0;
  std::uint32_t end_line = 0;
  std::uint32_t end_col = 0;  // just after the name's last character
  ExpectsFailure expects_failure;
  // Documentation-example modes, set by a suite that builds its own
  // registry of examples; the runner shows them on the test line.
  bool must_not_compile = false;
  bool build_only = false;
  TestKind kind = TestKind::unknown;
  TestEntry entry;
  // Set for a benchmark; its entry then runs the body once.
  BenchEntry bench_entry;

  bool is_benchmark() const { return static_cast<bool>(bench_entry); }
};

// ---- Registration ---------------------------------------------------------
//
//   RUNNER_TEST(golden_setup, runner::integration) { ... body ... }
//
// defines a test function and registers it with the name, the attributes
// and the position of the name in the source (the column is worked out from
// the position of the macro, so write the name right after the parenthesis).
// Attributes: runner::unit / integration / documentation (the kind; unknown
// when none is given), runner::ignored("reason") or runner::ignored(),
// runner::should_fail() or runner::should_fail("expected text").

struct Attribute {
  std::function<void(TestRecord&)> apply;
};
namespace detail {
void mark_unit(TestRecord& record);
void mark_integration(TestRecord& record);
void mark_documentation(TestRecord& record);
}  // namespace detail
// Inline, so that every file that registers tests has them initialised
// before its own registrations run (static initialisation order).
inline const Attribute unit{&detail::mark_unit};
inline const Attribute integration{&detail::mark_integration};
inline const Attribute documentation{&detail::mark_documentation};
Attribute ignored(std::optional<std::string> message = std::nullopt);
Attribute should_fail(std::optional<std::string> expected_text = std::nullopt);

// Where a test's name stands relative to the location its registration
// macro records: GCC gives the macro's first column, clang its closing
// parenthesis (on the macro's last line).
struct NameOffset {
  std::uint32_t after_location = 0;   // columns from the location on to the name
  std::uint32_t before_location = 0;  // columns from the name on to the location
};

#if defined(__clang__)
// Back from the closing parenthesis over the name and ", " with the other
// arguments (their text as the preprocessor gives it: exact when each
// comma is followed by one space, as formatted code has it).
#define RUNNER_DETAIL_NAME_OFFSET(prefix_size, name_size, arguments_size)            \
  ::runner::NameOffset {                                                             \
    0, static_cast<std::uint32_t>((name_size)-1 +                                    \
                                  ((arguments_size) > 1 ? (arguments_size) + 1 : 0)) \
  }
#else
#define RUNNER_DETAIL_NAME_OFFSET(prefix_size, name_size, arguments_size) \
  ::runner::NameOffset { static_cast<std::uint32_t>((prefix_size)-1), 0 }
#endif

// One registered test. Constructed at static-initialisation time by the
// macro; records the test in the process-wide list.
class Registration {
 public:
  Registration(std::string_view name, void (*body)(), NameOffset name_offset,
               std::initializer_list<Attribute> attributes = {},
               std::source_location where = std::source_location::current());
  // A benchmark (RUNNER_BENCH, runner/bench.h).
  Registration(std::string_view name, void (*body)(Bencher&), NameOffset name_offset,
               std::initializer_list<Attribute> attributes = {},
               std::source_location where = std::source_location::current());
  // The forms of 1.0: the name `macro_name_length` columns after the location.
  Registration(std::string_view name, void (*body)(), std::uint32_t macro_name_length,
               std::initializer_list<Attribute> attributes = {},
               std::source_location where = std::source_location::current());
  Registration(std::string_view name, void (*body)(Bencher&), std::uint32_t macro_name_length,
               std::initializer_list<Attribute> attributes = {},
               std::source_location where = std::source_location::current());
};

// Every registered test and benchmark, sorted by name.
std::vector<TestRecord> registered_tests();

// ---- Tests made at run time -------------------------------------------------
//
// Cases that a suite reads from a table or a directory when it starts are
// tests like any other: register them before calling registered_tests()
// (in main, before runner_main), and they are listed, filtered, run and
// discovered by ctest with the rest.
//
//   for (const Row& row : kRows) {
//     runner::register_test(runner::make_test(row.name, [row] { check_row(row); },
//                                             runner::TestKind::unit));
//   }
//
// Names must be unique among all tests.

// A test whose body is `body` (returning ends it passed; a failed check
// ends it failed), reported at `where`, by default the caller's position.
TestRecord make_test(std::string name, std::function<void()> body,
                     TestKind kind = TestKind::unknown,
                     std::source_location where = std::source_location::current());

// Adds the test to those registered_tests() gives.
void register_test(TestRecord record);

#define RUNNER_TEST(name, ...)                                                                \
  static void name();                                                                         \
  static const ::runner::Registration runner_registration_##name{                             \
      #name,                                                                                  \
      &name,                                                                                  \
      RUNNER_DETAIL_NAME_OFFSET(sizeof("RUNNER_TEST("), sizeof(#name), sizeof(#__VA_ARGS__)), \
      {__VA_ARGS__}};                                                                         \
  static void name()

// ---- Failures ---------------------------------------------------------------

// A raised failure. Raising one first runs the process-wide failure hook
// (which writes the "thread '...' panicked at ..." header and the message
// into the test's captured output), then unwinds out of the test.
class Failure {
 public:
  Failure(std::string message, std::source_location where)
      : Failure(std::make_shared<const LargeText>(std::move(message)), where) {}
  // The message is shared with the test's captured output, which keeps it
  // once the failure is gone, so that a large one is never copied.
  Failure(std::shared_ptr<const LargeText> message, std::source_location where,
          std::string summary = {})
      : message_(std::move(message)), where_(where), summary_(std::move(summary)) {}
  // The whole message (made in full: see text() for a large one).
  std::string message() const { return message_->str(); }
  const LargeText& text() const { return *message_; }
  const std::source_location& where() const { return where_; }
  // One line that says which check failed, for the result file; empty when
  // the message's first line says it.
  const std::string& summary() const { return summary_; }

 private:
  std::shared_ptr<const LargeText> message_;
  std::source_location where_;
  std::string summary_;
};

// Runs the failure hook for `message` at `where`, then throws Failure.
// The lines of the thread's living FailureNotes follow the message.
[[noreturn]] void fail(std::string message,
                       std::source_location where = std::source_location::current());

// The same, with a line of its own for the result file's failure message
// ("standard output differs from tests/golden/x.stdout"), for a message
// whose first line does not name the check.
[[noreturn]] void fail_with_summary(std::string summary, std::string message,
                                    std::source_location where = std::source_location::current());
// The same for a message too large to hold (large_text.h).
[[noreturn]] void fail_with_large_message(
    std::string summary, LargeText message,
    std::source_location where = std::source_location::current());

// While it lives, every failure raised on the thread that made it carries
// `line` on a line of its own below its message: what a test ran (the
// shell of a pipeline, say) where that explains a failure. An empty line
// adds nothing. Notes end in the reverse order of their making.
class FailureNote {
 public:
  explicit FailureNote(std::string line);
  ~FailureNote();
  FailureNote(const FailureNote&) = delete;
  FailureNote& operator=(const FailureNote&) = delete;

 private:
  friend void fail_with_large_message(std::string summary, LargeText message,
                                      std::source_location where);
  std::string line_;
  FailureNote* outer_;
};

// Fails with `message` unless `condition` holds.
void check(bool condition, std::string_view message,
           std::source_location where = std::source_location::current());

// The equality-failure text:
//   assertion `left == right` failed: MESSAGE      (": MESSAGE" only with one)
//     left: LEFT
//    right: RIGHT
std::string equality_failure_text(std::string_view left, std::string_view right,
                                  std::optional<std::string_view> message);

// How check_eq writes a value: integers in decimal, byte sequences as
// "[120, 10]", texts as quoted literals ("a\n", "\xFF").
std::string debug_value(std::int64_t value);
std::string debug_value(std::span<const std::uint8_t> bytes);
std::string debug_value(std::string_view text);

// Fails with the equality-failure text unless left == right. The left value
// is what was produced, the right what was expected.
void check_eq(std::int64_t left, std::int64_t right,
              std::optional<std::string_view> message = std::nullopt,
              std::source_location where = std::source_location::current());
// Texts: below the equality-failure text, the line difference of the two
// when either holds more than one line (runner/difference.h).
void check_eq(std::string_view left, std::string_view right,
              std::optional<std::string_view> message = std::nullopt,
              std::source_location where = std::source_location::current());
// Bytes: the byte lists, and below them the line difference when both
// sides are text (valid UTF-8, at most 1 MiB each).
void check_eq_bytes(std::span<const std::uint8_t> left, std::span<const std::uint8_t> right,
                    std::optional<std::string_view> message = std::nullopt,
                    std::source_location where = std::source_location::current());

// The equality-failure text of check_eq_bytes without the line difference,
// for a check that adds lines of its own below it. The byte lists are
// written in place.
std::string bytes_equality_failure_text(std::span<const std::uint8_t> left,
                                        std::span<const std::uint8_t> right,
                                        std::optional<std::string_view> message = std::nullopt);

// The error-result failure: "called `Result::unwrap()` on an `Err` value: "
// followed by the error's diagnostic rendering.
[[noreturn]] void fail_with_error(std::string_view error_debug,
                                  std::source_location where = std::source_location::current());
// The text of that failure, for a check that adds lines of its own below it.
std::string error_result_failure_text(std::string_view error_debug);

// Starts a thread that writes into the calling test's captured output (the
// capture destination is handed on). Use it for threads a test starts. As
// with any std::thread, an exception escaping `body` ends the process; the
// test's captured output is written to standard output first.
std::thread start_captured_thread(std::function<void()> body);

// Runs `handler` on the calling test's thread once the test's result has
// been handed to the runner: for work that must not hold up the report.
// Handlers run in reverse order of registration. A failure raised by one
// (runner::fail, or any exception) turns a passed test into a failure with
// the message "panicked after reporting success". Gives whether it was
// registered: outside a test it is not.
bool after_test_result(std::function<void()> handler);

}  // namespace runner

/*
 * Collects test records in one list for the whole process and hands out sorted copies of it. A
 * Registration object builds a record from a name, a body and a source location, lets the
 * attributes change it, and appends it under the registry's lock. make_test only builds a record,
 * which joins the list when passed to register_test.
 */
#include <algorithm>
#include <mutex>

#include "golden_runner/runner/bench.h"
#include "golden_runner/runner/test.h"

namespace runner {
namespace {

// `tests` is read and written only with `mutex` held.
struct Registry {
  std::mutex mutex;
  std::vector<TestRecord> tests;
};

// Function-local, so it exists before the first registration of any file.
Registry& registry() {
  static Registry instance;
  return instance;
}

}  // namespace

namespace detail {
void mark_unit(TestRecord& record) { record.kind = TestKind::unit; }
void mark_integration(TestRecord& record) { record.kind = TestKind::integration; }
void mark_documentation(TestRecord& record) { record.kind = TestKind::documentation; }
}  // namespace detail

Attribute ignored(std::optional<std::string> message) {
  return {[message = std::move(message)](TestRecord& record) {
    record.ignore = true;
    record.ignore_message = message;
  }};
}

Attribute should_fail(std::optional<std::string> expected_text) {
  return {[expected_text = std::move(expected_text)](TestRecord& record) {
    // Empty text that was given still selects yes_with_text; only an absent one selects plain yes.
    if (expected_text) {
      record.expects_failure = {ExpectsFailure::Mode::yes_with_text, *expected_text};
    } else {
      record.expects_failure = {ExpectsFailure::Mode::yes, {}};
    }
  }};
}

namespace {

// Works out where the name stands from the reported location. Column 20 with 5 before and 0 after
// gives start_col 15, and a name of 4 bytes ends at 19, one past its last byte.
TestRecord positioned_record(std::string_view name, NameOffset offset, std::source_location where) {
  TestRecord record;
  record.name = std::string(name);
  record.source_path = where.file_name();
  record.start_line = where.line();
  const std::uint32_t column = where.column() + offset.after_location;
  // A macro over several lines, placed by its end, cannot be traced back.
  record.start_col = column > offset.before_location ? column - offset.before_location : 1;
  record.end_line = record.start_line;
  record.end_col = record.start_col + static_cast<std::uint32_t>(name.size());
  return record;
}

void add_registered(TestRecord record, std::initializer_list<Attribute> attributes) {
  // Attributes run in the order given, so a later one overrides an earlier one on the same field.
  // This happens before locking, as the record is still local.
  for (const Attribute& attribute : attributes) attribute.apply(record);
  Registry& all = registry();
  const std::lock_guard lock(all.mutex);
  all.tests.push_back(std::move(record));
}

}  // namespace

Registration::Registration(std::string_view name, void (*body)(), NameOffset name_offset,
                           std::initializer_list<Attribute> attributes,
                           std::source_location where) {
  TestRecord record = positioned_record(name, name_offset, where);
  record.entry = [body]() -> std::optional<std::string> {
    body();
    return std::nullopt;
  };
  add_registered(std::move(record), attributes);
}

// A benchmark gets two entries: `bench_entry` takes the caller's Bencher, and `entry` runs the
// body with one in `once` mode, so it can also run as an ordinary test.
Registration::Registration(std::string_view name, void (*body)(Bencher&), NameOffset name_offset,
                           std::initializer_list<Attribute> attributes,
                           std::source_location where) {
  TestRecord record = positioned_record(name, name_offset, where);
  record.bench_entry = body;
  record.entry = [body]() -> std::optional<std::string> {
    Bencher once(Bencher::Mode::once);
    body(once);
    return std::nullopt;
  };
  add_registered(std::move(record), attributes);
}

Registration::Registration(std::string_view name, void (*body)(), std::uint32_t macro_name_length,
                           std::initializer_list<Attribute> attributes, std::source_location where)
    : Registration(name, body, NameOffset{macro_name_length, 0}, attributes, where) {}

Registration::Registration(std::string_view name, void (*body)(Bencher&),
                           std::uint32_t macro_name_length,
                           std::initializer_list<Attribute> attributes, std::source_location where)
    : Registration(name, body, NameOffset{macro_name_length, 0}, attributes, where) {}

TestRecord make_test(std::string name, std::function<void()> body, TestKind kind,
                     std::source_location where) {
  TestRecord record = positioned_record(name, NameOffset{}, where);
  record.kind = kind;
  record.entry = [body = std::move(body)]() -> std::optional<std::string> {
    body();
    return std::nullopt;
  };
  return record;
}

void register_test(TestRecord record) { add_registered(std::move(record), {}); }

// Copies under the lock and sorts after releasing it, so registration is not held up by the sort.
// Equal names are all kept, in the order they were registered, because the sort is stable.
std::vector<TestRecord> registered_tests() {
  Registry& all = registry();
  std::vector<TestRecord> tests;
  {
    const std::lock_guard lock(all.mutex);
    tests = all.tests;
  }
  std::stable_sort(tests.begin(), tests.end(),
                   [](const TestRecord& a, const TestRecord& b) { return a.name < b.name; });
  return tests;
}

}  // namespace runner

/*
 * Builds one "::test" line for each discovered test and holds the lines back until discovery
 * finishes, so that they can follow the text another reporter writes to the same console during
 * the listing. The events of a run are ignored.
 */
#include "reporters/listing_details.h"

#include <string>
#include <vector>

namespace runner {
namespace {

std::string_view kind_word(TestKind kind) {
  switch (kind) {
    case TestKind::unit:
      return "unit";
    case TestKind::integration:
      return "integration";
    case TestKind::documentation:
      return "documentation";
    case TestKind::unknown:
      break;
  }
  // Reached for TestKind::unknown and for a value outside the enumerators, so there is a word in
  // every case.
  return "unknown";
}

class ListingDetailsReporter final : public Reporter {
 public:
  explicit ListingDetailsReporter(Console& console) : console_(console) {}

  void discovery_start() override {}
  void test_discovered(const TestRecord& record, std::string_view) override {
    std::string line = "::test ";
    line += kind_word(record.kind);
    line += record.ignore ? " ignored " : " run ";
    // The name goes last because it can contain spaces, as those of documentation tests do.
    line += record.name;
    line += '\n';
    lines_.push_back(std::move(line));
  }
  void discovery_finish(const RunTally&) override {
    for (const std::string& line : lines_) console_.write(line);
  }
  void run_start(std::size_t, std::optional<std::uint64_t>) override {}
  void test_start(const TestRecord&, const RunTally&) override {}
  void timeout_warning(const TestRecord&) override {}
  void test_result(const TestRecord&, const TestOutcome&, std::optional<Duration>, const LargeText&,
                   const RunTally&) override {}
  void run_finish(const RunTally&) override {}

 private:
  // Not owned: the console must outlive the reporter.
  Console& console_;
  std::vector<std::string> lines_;
};

}  // namespace

std::unique_ptr<Reporter> make_listing_details_reporter(Console& console) {
  return std::make_unique<ListingDetailsReporter>(console);
}

}  // namespace runner

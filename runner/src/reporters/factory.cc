#include <memory>

#include "golden_runner/runner/reporter.h"

namespace runner {

std::unique_ptr<Reporter> make_reporter(const RunOptions& options, Console& console) {
  switch (options.format) {
    case OutputFormat::pretty:
      return make_pretty_reporter(options, console);
    case OutputFormat::terse:
      return make_terse_reporter(options, console);
    case OutputFormat::json:
      return make_json_reporter(options, console);
    case OutputFormat::junit:
      // A junit document describes a run; a listing is written as pretty.
      if (options.list) return make_pretty_reporter(options, console);
      return make_junit_reporter(options, console);
  }
  return make_pretty_reporter(options, console);
}

}  // namespace runner

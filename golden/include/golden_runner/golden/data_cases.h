#pragma once

// Cases as data: one test per set of files in a directory, found when the
// suite starts, so that a new case is a new set of files and no new code.
//
// A case named NAME is the file NAME.args, one argument per line (a line
// feed ends each; a carriage return before it is dropped; an empty file
// means no arguments), beside
//   NAME.exitcode  the expected exit code;
//   NAME.stdout    the expected standard output;
//   NAME.stdin     optional: the bytes the tool reads (without it, none);
//   NAME.stderr    optional: standard error must equal it;
//   NAME.stderr-contains  optional: each line that is not blank is a text
//                  standard error must contain;
//   NAME.env       optional: KEY=VALUE lines added to the command's
//                  environment (blank lines and '#' lines left out);
//   NAME.in/       optional: a template directory copied into a fresh
//                  temporary directory, the run's working directory;
//   NAME.out/      optional: the golden produced tree, compared with that
//                  working directory after the run (golden/produced_tree.h).
// The test runs the command that `command` makes, with the case's
// arguments added, then checks the exit code, standard output, standard
// error, its texts and the produced tree, in that order. A failure names
// the case's file it is about. Bless mode writes NAME.exitcode and
// NAME.stdout (and an existing NAME.stderr and NAME.out/) where they differ.
//
// Golden files may hold wildcards (golden/matching.h) unless the settings
// turn them off, and the produced output is redacted first: the working
// directory (when the case has one) reads "[CWD]", and the settings add more.
//
//   int main(int argc, char** argv) {
//     golden::register_data_cases(files, "case_", [] { return platform::Command(TOOL); });
//     runner::runner_main(runner::arguments(argc, argv), runner::registered_tests());
//   }

#include <functional>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "golden_runner/golden/files.h"
#include "golden_runner/golden/matching.h"
#include "golden_runner/platform/process.h"
#include "golden_runner/platform/result.h"
#include "golden_runner/runner/test.h"

namespace golden {

// The names of the cases in the files' directory (every NAME.args), sorted;
// the error of the directory when it cannot be read.
platform::Result<std::vector<std::string>> data_case_names(const GoldenFiles& files);

// The arguments of NAME.args as the case gives them.
std::vector<std::string> parse_case_arguments(std::string_view text);

// Registers one test per case of the files' directory, named `prefix`
// followed by the case's name, of `kind`, reported at `where` (the caller's
// position by default: a failure names it). `command` makes the command
// each case starts from (the tool, its environment, its working directory);
// it is called on the test's thread. Each test names NAME.args as its
// source (listings, the result file). A directory that cannot be read ends
// the process with "error: cannot read the cases in <dir>: <error>" and
// status 101, and so does a case whose test name is taken already ("error:
// the case <name> in <dir> would be a second test named <prefix><name>").
void register_data_cases(const GoldenFiles& files, std::string_view prefix,
                         std::function<platform::Command()> command,
                         runner::TestKind kind = runner::TestKind::integration,
                         std::source_location where = std::source_location::current());

// What a set of cases shares beyond its command.
struct DataCaseSettings {
  runner::TestKind kind = runner::TestKind::integration;
  // "[..]" and "..." in the golden files match as wildcards; off: byte for
  // byte.
  bool wildcards = true;
  // Applied to the produced output and tree before they are compared or
  // blessed, besides the working directory's "[CWD]".
  Redactions redactions;
};

// The same with the settings.
void register_data_cases(const GoldenFiles& files, std::string_view prefix,
                         std::function<platform::Command()> command, DataCaseSettings settings,
                         std::source_location where = std::source_location::current());

}  // namespace golden

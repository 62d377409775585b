#pragma once

// Cases as data: one test per set of golden files in a directory, found
// when the suite starts, so that a new case is a new set of files and no
// new code.
//
// A case named NAME is the file NAME.args, one argument per line (a line
// feed ends each; a carriage return before it is dropped; an empty file
// means no arguments), beside its golden files NAME.exitcode and
// NAME.stdout, an optional NAME.stdin (the bytes the tool reads on its
// standard input; without it, none) and an optional NAME.stderr (when
// present, standard error must equal it). The test runs the command that
// `command` makes, with the case's arguments added, then checks the exit
// code, standard output and, where there is a golden file, standard error,
// in that order. Bless mode writes NAME.exitcode and NAME.stdout (and an
// existing NAME.stderr) where they differ.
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
// it is called on the test's thread. A directory that cannot be read ends
// the process with "error: cannot read the cases in <dir>: <error>" and
// status 101, and so does a case whose test name is taken already ("error:
// the case <name> in <dir> would be a second test named <prefix><name>").
void register_data_cases(const GoldenFiles& files, std::string_view prefix,
                         std::function<platform::Command()> command,
                         runner::TestKind kind = runner::TestKind::integration,
                         std::source_location where = std::source_location::current());

}  // namespace golden

#pragma once

// The runs of the calling test that ended without an exit code of the
// tool's own (killed by a signal, crashed): after one, bless rewrites no
// golden file of the case, whichever run its checks look at, since a case
// whose setup died compares a run that met a state nobody meant.

#include <optional>
#include <string>

#include "golden_runner/platform/process.h"

namespace golden::runs_without_exit_code {

// Notes the run when it ended without an exit code; the first such run of
// a test is kept until its result is reported. Outside a runner test
// nothing is kept.
void note(const platform::Command& command, const platform::RunOutput& output);

// The command line of the calling test's first such run, if any.
std::optional<std::string> first();

}  // namespace golden::runs_without_exit_code

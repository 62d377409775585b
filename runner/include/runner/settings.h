/*
 * Spells each variable name once, as a compile-time constant; nothing here reads the environment,
 * so parsing and defaults rest with the code that looks a name up.
 */
#pragma once

// Names of the runner's environment settings.

namespace runner::settings {

// Being inline, each constant is one object shared by every source file that includes this header.
inline constexpr const char* kNoCapture = "TEST_RUNNER_NOCAPTURE";
inline constexpr const char* kThreads = "TEST_RUNNER_THREADS";
inline constexpr const char* kExperimental = "TEST_RUNNER_EXPERIMENTAL";
inline constexpr const char* kShuffle = "TEST_RUNNER_SHUFFLE";
inline constexpr const char* kShuffleSeed = "TEST_RUNNER_SHUFFLE_SEED";
inline constexpr const char* kTimeUnit = "TEST_RUNNER_TIME_UNIT";
inline constexpr const char* kTimeIntegration = "TEST_RUNNER_TIME_INTEGRATION";
inline constexpr const char* kTimeDoc = "TEST_RUNNER_TIME_DOC";
inline constexpr const char* kBacktrace = "TEST_RUNNER_BACKTRACE";

}  // namespace runner::settings

/*
 * Holds the parts of the watcher that need no knowledge of State: it is owned through Release,
 * which is defined where State is complete.
 */
#include "golden_runner/platform/interrupts.h"

#include <utility>

namespace platform {

InterruptWatcher::InterruptWatcher(std::unique_ptr<State, Release> state)
    : state_(std::move(state)) {}
InterruptWatcher::InterruptWatcher(InterruptWatcher&& other) noexcept = default;
InterruptWatcher& InterruptWatcher::operator=(InterruptWatcher&& other) noexcept = default;
InterruptWatcher::~InterruptWatcher() = default;

}  // namespace platform

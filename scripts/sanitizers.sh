#!/usr/bin/env bash
# Builds the asan (AddressSanitizer with UndefinedBehaviorSanitizer) and
# tsan (ThreadSanitizer) presets and runs their tests: the project's own
# tests and the golden suite, which ctest runs against the bundled tool
# (these presets do not place it at target/debug/vesk). tsan is built with
# clang 16, so that CI builds the project, and the consumer example, with
# both compilers. Arguments name the presets to run (default: asan tsan).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh clang
presets=(asan tsan)
[ $# -eq 0 ] || presets=("$@")

# Any report ends the process that made it, with a stack, so the test fails.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

for preset in "${presets[@]}"; do
  echo "== $preset"
  start=$SECONDS
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
  echo "== $preset: $((SECONDS - start)) s"
done

#!/usr/bin/env bash
# Configures build/default (quietly, showing its output when it fails) and
# builds the given targets, all without any, showing the build's progress
# and errors. Used by golden.sh and test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ ! -f build/default/build.ninja ]; then
  echo "configuring build/default; a first build takes a few minutes"
fi
# Configured at every run, so that a changed preset takes effect.
configure_log=$(mktemp)
if ! cmake --preset default >"$configure_log" 2>&1; then
  cat "$configure_log" >&2
  rm -f "$configure_log"
  echo "configuring build/default failed (its errors are above)" >&2
  exit 1
fi
rm -f "$configure_log"
targets=()
for target in "$@"; do targets+=(--target "$target"); done
if ! cmake --build --preset default "${targets[@]}"; then
  echo "the build failed (its errors are above)" >&2
  exit 1
fi

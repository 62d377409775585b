#!/usr/bin/env bash
# Builds everything (Debug) and runs the project's own tests, the golden
# suite against the bundled tool among them. The build shows its progress
# and, when it fails, its errors; arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
# Configured at every run (a changed preset takes effect); its output is
# shown when it fails.
if [ ! -f build/default/build.ninja ]; then
  echo "test.sh: configuring build/default; a first build takes a few minutes"
fi
configure_log=$(mktemp)
if ! cmake --preset default >"$configure_log" 2>&1; then
  cat "$configure_log" >&2
  rm -f "$configure_log"
  echo "test.sh: configuring failed (its errors are above)" >&2
  exit 1
fi
rm -f "$configure_log"
if ! cmake --build --preset default; then
  echo "test.sh: the build failed (its errors are above)" >&2
  exit 1
fi
ctest --preset default "$@"

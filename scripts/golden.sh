#!/usr/bin/env bash
# Builds the tool (at target/debug/vesk) and the suite, then runs the golden
# suite against the tool. Arguments go to the suite: filters and options,
# for example `scripts/golden.sh --test-threads 1` or `scripts/golden.sh --help`.
# The build's progress and errors go to standard error, so that standard
# output holds the suite's report alone.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh >&2
# Configured at every run (a changed preset takes effect); its output is
# shown when it fails.
if [ ! -f build/default/build.ninja ]; then
  echo "golden.sh: configuring build/default; a first build takes a few minutes" >&2
fi
configure_log=$(mktemp)
if ! cmake --preset default >"$configure_log" 2>&1; then
  cat "$configure_log" >&2
  rm -f "$configure_log"
  echo "golden.sh: configuring failed (its errors are above)" >&2
  exit 1
fi
rm -f "$configure_log"
if ! cmake --build --preset default --target vesk golden_vesk >&2; then
  echo "golden.sh: the build failed (its errors are above)" >&2
  exit 1
fi
exec build/default/tests/golden_vesk/golden_vesk "$@"

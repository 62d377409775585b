#!/usr/bin/env bash
# Builds everything (Debug) and runs the project's own tests, the golden
# suite against the bundled tool among them.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default
ctest --preset default "$@"

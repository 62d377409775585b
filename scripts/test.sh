#!/usr/bin/env bash
# Builds everything (Debug) and runs the project's own tests, the golden
# suite against the bundled tool among them. The build shows its progress
# and, when it fails, its errors; arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
bash scripts/build-default.sh
ctest --preset default "$@"

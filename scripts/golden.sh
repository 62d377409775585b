#!/usr/bin/env bash
# Builds the tool (at target/debug/vesk) and the suite, then runs the golden
# suite against the tool. Arguments go to the suite: filters and options,
# for example `scripts/golden.sh --test-threads 1` or `scripts/golden.sh --help`.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target vesk golden_vesk >/dev/null
exec build/default/tests/golden_vesk/golden_vesk "$@"

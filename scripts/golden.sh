#!/usr/bin/env bash
# Builds the tool (at target/debug/vesk) and the suite, then runs the golden
# suite against the tool. Arguments go to the suite: filters and options,
# for example `scripts/golden.sh --test-threads 1` or `scripts/golden.sh --help`.
# The build's progress and errors go to standard error, so that standard
# output holds the suite's report alone.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh >&2
bash scripts/build-default.sh vesk golden_vesk >&2
exec build/default/tests/golden_vesk/golden_vesk "$@"

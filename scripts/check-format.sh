#!/usr/bin/env bash
# Checks that every C++ file of the tree is as clang-format (Debian's, with
# .clang-format) writes it; with --fix it formats them in place.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh format
mapfile -t files < <(git ls-files '*.cc' '*.h')
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
if ! clang-format --dry-run -Werror "${files[@]}"; then
  echo "some files are not formatted: run scripts/check-format.sh --fix" >&2
  exit 1
fi

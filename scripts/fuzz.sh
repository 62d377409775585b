#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build/fuzz and runs each for a
# bounded time: 60 s by default, about 20 s with --ci, or --seconds N.
# Every target starts from its kept corpus in fuzz/corpus/<target>; an input
# that breaks a property is written there (found-*) and fails the script,
# and from then on the normal test run replays it.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=60
while [ $# -gt 0 ]; do
  case "$1" in
    --ci) seconds=20 ;;
    --seconds) seconds="$2"; shift ;;
    *) echo "usage: scripts/fuzz.sh [--ci | --seconds N]" >&2; exit 2 ;;
  esac
  shift
done

bash scripts/install-deps.sh fuzz
targets=(options_fuzz exit_code_fuzz json_string_fuzz xml_fuzz)
build=build/fuzz

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_COMPILER=clang++-16 -DGOLDEN_VESK_PLACE_TOOL=OFF -DGOLDEN_VESK_FUZZ=ON \
  "-DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer" \
  "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined" >/dev/null
cmake --build "$build" --target "${targets[@]}" >/dev/null

failed=()
for target in "${targets[@]}"; do
  kept=fuzz/corpus/$target
  work=$build/corpus/$target
  mkdir -p "$kept" "$work"
  # New coverage goes to the work corpus; findings go to the kept one.
  if "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$kept/found-" "$work" "$kept" >"$build/$target.log" 2>&1; then
    echo "$target: $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$build/$target.log" | tail -1), nothing found"
  else
    echo "$target: FOUND a broken property; input kept in $kept (log: $build/$target.log)"
    failed+=("$target")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: findings in ${failed[*]}" >&2
  exit 1
fi

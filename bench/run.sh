#!/usr/bin/env bash
# Builds the benchmarks in Release and measures the runner, the child-process
# runner, the suite end to end, its memory and the tool's start-up, each
# beside its floor and the tools people would use instead. Prints one table
# of medians and peak memory, the ratios, and one line per budget item:
#
#   budget NAME MEASURED LIMIT ok|MISS
#
#   bench/run.sh            the full run (up to about 20 minutes)
#   bench/run.sh --quick    a smoke run: few runs, small N; a MISS never fails it
#
# The full run exits 1 when a budget item misses; both exit non-zero when a
# build fails or a measured program crashes.
set -euo pipefail
cd "$(dirname "$0")/.."

quick=0
case "${1:-}" in
  --quick) quick=1 ;;
  "") ;;
  *) echo "usage: bench/run.sh [--quick]" >&2; exit 2 ;;
esac

if [ "$quick" -eq 1 ]; then
  trivial_counts=(1000 10000)   # the budget's N and 10 N
  spawn_count=100
  warmup=1 runs=3 big_runs=2 memory_runs=1
else
  trivial_counts=(10000 100000)
  spawn_count=1000
  warmup=2 runs=10 big_runs=5 memory_runs=3
fi
mid=${trivial_counts[0]}
big=${trivial_counts[1]}

bash scripts/install-deps.sh bench

build=build/bench-release
echo "== building in $build (Release)" >&2
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DGOLDEN_VESK_PLACE_TOOL=OFF -DGOLDEN_VESK_BENCH=ON >/dev/null
targets=(bench_thread_floor bench_spawn_floor bench_runner_trivial bench_runner_spawn
  bench_gtest_trivial bench_fake_tool bench_golden_vesk vesk
  bench_vesk_dynamic bench_vesk_static_runtime bench_vesk_static
  bench_trivial_dynamic bench_trivial_static_runtime bench_trivial_static)
cmake --build "$build" --target "${targets[@]}" >/dev/null
bin="$PWD/$build/bench"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The suite copy under bench runs against a sandbox project root: the golden
# files of this tree and the freshly built tool at target/debug/vesk.
sandbox="$bin/sandbox"
rm -rf "$sandbox"
mkdir -p "$sandbox/tests/golden" "$sandbox/target/debug"
cp -r tests/golden/vesk "$sandbox/tests/golden/vesk"
cp "$build/vesk/vesk" "$sandbox/target/debug/vesk"

declare -A median peak
rows=()

# measure KEY RUNS COMMAND: median wall time in seconds, via hyperfine
# (no shell in between, output to /dev/null, warm-up runs first).
measure() {
  local key=$1 count=$2 command=$3
  echo "== $key: $command" >&2
  hyperfine -N --style none --warmup "$warmup" --runs "$count" \
    --export-csv "$work/$key.csv" -n "$key" "$command" >/dev/null
  median[$key]=$(awk -F, 'NR == 2 { print $(NF - 4) }' "$work/$key.csv")
  rows+=("$key")
}

# measure_peak KEY ALLOWED_STATUS COMMAND...: median peak resident memory in
# KB. A status other than 0 and ALLOWED_STATUS (a crash) stops the bench.
measure_peak() {
  local key=$1 allowed=$2
  shift 2
  local values=() status
  for ((i = 0; i < memory_runs; i++)); do
    status=0
    /usr/bin/time -f %M -o "$work/peak" "$@" >/dev/null 2>&1 </dev/null || status=$?
    if [ "$status" -ne 0 ] && [ "$status" -ne "$allowed" ]; then
      echo "bench: '$*' ended with status $status" >&2
      exit 1
    fi
    values+=("$(tail -n 1 "$work/peak")")
  done
  peak[$key]=$(printf '%s\n' "${values[@]}" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
  [ -n "${median[$key]:-}" ] || rows+=("$key")
}

# calc EXPRESSION: floating-point arithmetic.
calc() { awk "BEGIN { printf \"%.4g\", $1 }"; }

# ---- Runner overhead: trivial tests -----------------------------------------
for threads in 1 2; do
  measure "floor_threads_t${threads}_n0" "$runs" "$bin/bench_thread_floor 0 $threads"
  measure "runner_trivial_t${threads}_n0" "$runs" "$bin/bench_runner_trivial 0 --test-threads $threads"
done
measure_peak runner_trivial_t2_n0 0 "$bin/bench_runner_trivial" 0 --test-threads 2
for n in "${trivial_counts[@]}"; do
  count=$runs
  [ "$n" -eq "$big" ] && count=$big_runs
  for threads in 1 2; do
    measure "floor_threads_t${threads}_n$n" "$count" "$bin/bench_thread_floor $n $threads"
    measure "runner_trivial_t${threads}_n$n" "$count" "$bin/bench_runner_trivial $n --test-threads $threads"
  done
  measure "gtest_trivial_n$n" "$count" "$bin/bench_gtest_trivial $n"
  measure_peak "runner_trivial_t2_n$n" 0 "$bin/bench_runner_trivial" "$n" --test-threads 2
done

# ---- Child-process runner -----------------------------------------------------
child=/bin/true
ctest_dir="$work/ctest"
mkdir -p "$ctest_dir"
for ((i = 0; i < spawn_count; i++)); do
  printf 'add_test(run_%d "%s")\n' "$i" "$child"
done >"$ctest_dir/CTestTestfile.cmake"
for threads in 1 2; do
  measure "floor_spawn_t${threads}_n0" "$runs" "$bin/bench_spawn_floor 0 $threads $child"
  measure "runner_spawn_t${threads}_n0" "$runs" "$bin/bench_runner_spawn 0 $child --test-threads $threads"
  measure "floor_spawn_t${threads}_n$spawn_count" "$runs" "$bin/bench_spawn_floor $spawn_count $threads $child"
  measure "runner_spawn_t${threads}_n$spawn_count" "$runs" \
    "$bin/bench_runner_spawn $spawn_count $child --test-threads $threads"
done
measure "ctest_j2_n$spawn_count" "$runs" "ctest --test-dir $ctest_dir -j2 -Q"

# ---- End to end ---------------------------------------------------------------
measure golden_vesk "$runs" "$bin/bench_golden_vesk"
measure golden_vesk_t1 "$runs" "$bin/bench_golden_vesk --test-threads 1"
measure script_sequential "$runs" "bash bench/golden_script.sh $sandbox 1"
measure script_two_jobs "$runs" "bash bench/golden_script.sh $sandbox 2"

# ---- Memory -------------------------------------------------------------------
measure_peak golden_vesk 0 "$bin/bench_golden_vesk"
# One direct-run case whose output is captured but never compared, so the
# figure is what holding the child's output costs.
measure_peak golden_vesk_100mb 101 env VESK_BINARY="$bin/bench_fake_tool" \
  VESK_FAKE_MEGABYTES=100 "$bin/bench_golden_vesk" --exact golden_stop_all
measure_peak golden_vesk_0mb 101 env VESK_BINARY="$bin/bench_fake_tool" \
  VESK_FAKE_MEGABYTES=0 "$bin/bench_golden_vesk" --exact golden_stop_all

# ---- Tool start-up ------------------------------------------------------------
# `vesk list` in an empty home beside a trivial program, for each way of
# linking; the budget takes the way the tool is built.
empty_home="$work/home"
mkdir -p "$empty_home"
link_modes=(dynamic static_runtime static)
# Set for the measured programs through hyperfine's own environment: an
# `env` wrapper would add a dynamic program's start to both sides.
saved_home=${HOME-}
export HOME="$empty_home" QEV_HOME="$empty_home/.qev"
for link in "${link_modes[@]}"; do
  measure "vesk_list_$link" $((runs * 30)) "$bin/bench_vesk_$link list"
  measure "trivial_main_$link" $((runs * 30)) "$bin/bench_trivial_$link"
done
export HOME="$saved_home"
unset QEV_HOME
if ! ldd "$build/vesk/vesk" >/dev/null 2>&1; then
  vesk_link=static
elif ldd "$build/vesk/vesk" | grep -q 'libstdc++'; then
  vesk_link=dynamic
else
  vesk_link=static_runtime
fi

# ---- Report -------------------------------------------------------------------
per_test() { # per_test PREFIX N: (T(N) - T(0)) / N, in microseconds
  calc "(${median[${1}_n$2]} - ${median[${1}_n0]}) / $2 * 1e6"
}

echo
echo "machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(awk '/MemTotal/ { printf "%.1f GB", $2 / 1048576 }' /proc/meminfo), load $(cut -d' ' -f1-3 /proc/loadavg)"
echo
printf '%-34s %12s %12s\n' measurement "median ms" "peak MB"
for key in "${rows[@]}"; do
  ms=-
  [ -n "${median[$key]:-}" ] && ms=$(calc "${median[$key]} * 1000")
  mb=-
  [ -n "${peak[$key]:-}" ] && mb=$(calc "${peak[$key]} / 1024")
  printf '%-34s %12s %12s\n' "$key" "$ms" "$mb"
done

echo
echo "per test (start-up subtracted), microseconds:"
for n in "${trivial_counts[@]}"; do
  for threads in 1 2; do
    printf '  N=%-7s t%s  runner %8s  thread floor %8s\n' "$n" "$threads" \
      "$(per_test "runner_trivial_t$threads" "$n")" "$(per_test "floor_threads_t$threads" "$n")"
  done
  printf '  N=%-7s     gtest  %8s (whole run / N)\n' "$n" "$(calc "${median[gtest_trivial_n$n]} / $n * 1e6")"
done
for threads in 1 2; do
  printf '  spawn t%s  runner %8s  spawn floor %8s\n' "$threads" \
    "$(per_test "runner_spawn_t$threads" "$spawn_count")" "$(per_test "floor_spawn_t$threads" "$spawn_count")"
done
for link in "${link_modes[@]}"; do
  printf '  start-up %-15s vesk list / trivial program %s\n' "$link" \
    "$(calc "${median[vesk_list_$link]} / ${median[trivial_main_$link]}")"
done
echo "  the built vesk is linked: $vesk_link"

budget_failed=0
budget() { # budget NAME MEASURED LIMIT (lower is better)
  local verdict=ok
  if awk "BEGIN { exit !($2 > $3) }"; then
    verdict=MISS
    budget_failed=1
  fi
  echo "budget $1 $2 $3 $verdict"
}

overhead=$(calc "($(per_test runner_trivial_t2 "$mid")) / ($(per_test floor_threads_t2 "$mid"))")
growth_time=$(calc "(${median[runner_trivial_t2_n$big]} - ${median[runner_trivial_t2_n0]}) / (${median[runner_trivial_t2_n$mid]} - ${median[runner_trivial_t2_n0]})")
growth_memory=$(calc "(${peak[runner_trivial_t2_n$big]} - ${peak[runner_trivial_t2_n0]}) / (${peak[runner_trivial_t2_n$mid]} - ${peak[runner_trivial_t2_n0]})")
spawn_t1=$(calc "($(per_test runner_spawn_t1 "$spawn_count")) / ($(per_test floor_spawn_t1 "$spawn_count"))")
spawn_t2=$(calc "($(per_test runner_spawn_t2 "$spawn_count")) / ($(per_test floor_spawn_t2 "$spawn_count"))")
# Lower is better everywhere: runner time over ctest's (at most 1 / 2.5).
vs_ctest=$(calc "${median[runner_spawn_t2_n$spawn_count]} / ${median[ctest_j2_n$spawn_count]}")
e2e_seq=$(calc "${median[golden_vesk]} / ${median[script_sequential]}")
e2e_two=$(calc "${median[golden_vesk]} / ${median[script_two_jobs]}")
memory_limit=$(calc "(1.5 * 100 + 20) * 1024")
startup=$(calc "${median[vesk_list_$vesk_link]} / ${median[trivial_main_$vesk_link]}")

echo
budget runner_overhead_per_test_t2 "$overhead" 1.3
budget growth_time_10x_tests "$growth_time" 11
budget growth_memory_10x_tests "$growth_memory" 11
budget spawn_per_run_vs_floor_t1 "$spawn_t1" 1.15
budget spawn_per_run_vs_floor_t2 "$spawn_t2" 1.15
budget spawn_time_vs_ctest_j2 "$vs_ctest" 0.4
budget e2e_vs_sequential_script "$e2e_seq" 0.3
budget e2e_vs_two_job_script "$e2e_two" 0.3
budget peak_kb_with_100mb_output "${peak[golden_vesk_100mb]}" "$memory_limit"
budget vesk_list_vs_trivial_startup "$startup" 1.2

if [ "$quick" -eq 0 ] && [ "$budget_failed" -ne 0 ]; then
  exit 1
fi
exit 0

#!/usr/bin/env bash
# Builds the benchmarks in Release and measures the runner, the child-process
# runner, the suite end to end, its memory and the tool's start-up, each
# beside its floor and the tools people would use instead, and each piece of
# the runner's performance machinery against the same program built without
# it. Every compared
# pair runs in turn (A, B, A, B, ...; bench_pairs), each ratio is taken pair
# by pair and the median is reported with its range, so that load that
# drifts over the run cancels. Prints the load average before and after, one
# table of the ratios and one line per budget item:
#
#   budget NAME MEASURED LIMIT ok|MISS|noisy
#
# An item whose per-pair ratios spread more than 1.3 times (largest over
# smallest) is "noisy": the machine was too busy to judge it either way.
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
  rounds=3 big_rounds=2 startup_rounds=30 memory_runs=1 flood_megabytes=10
else
  trivial_counts=(10000 100000)
  spawn_count=1000
  rounds=10 big_rounds=5 startup_rounds=300 memory_runs=3 flood_megabytes=100
fi
mid=${trivial_counts[0]}
big=${trivial_counts[1]}

bash scripts/install-deps.sh bench

build=build/bench-release
echo "== building in $build (Release)" >&2
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DGOLDEN_VESK_PLACE_TOOL=OFF -DGOLDEN_VESK_BENCH=ON >/dev/null
targets=(bench_pairs bench_thread_floor bench_join_floor bench_spawn_floor bench_runner_trivial bench_runner_spawn
  bench_gtest_trivial bench_fake_tool bench_golden_vesk vesk
  bench_vesk_dynamic bench_vesk_static_runtime bench_vesk_static
  bench_trivial_dynamic bench_trivial_static_runtime bench_trivial_static
  bench_runner_trivial_without_stack_pool bench_runner_trivial_without_quiet_test_threads
  bench_runner_trivial_without_broken_pipe_block bench_runner_spawn_without_mapped_chunks)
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

declare -A ratio spread cpu_ratio median_a median_b peak start_a start_b start_a_cpu start_b_cpu
items=()
noisy_limit=1.3

# calc EXPRESSION: floating-point arithmetic.
calc() { awk "BEGIN { printf \"%.4g\", $1 }"; }

# pairs KEY ROUNDS SINK "A COMMAND" "B COMMAND": runs A and B in turn;
# keeps the per-round times in $work/KEY.
pairs() {
  local key=$1 count=$2 sink=$3
  echo "== $key ($sink, $count pairs): $4 | $5" >&2
  # shellcheck disable=SC2086  # the commands are word lists
  "$bin/bench_pairs" "$count" "$sink" -- $4 -- $5 >"$work/$key"
}

# column_median FILE N: the median of column N.
column_median() {
  awk -v n="$2" '{ print $n }' "$1" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

# startup KEY SINK "A0" "B0": the start-up of both sides (the programs with
# nothing to do), medians in seconds, to subtract from each run.
startup() {
  pairs "$1" "$rounds" "$2" "$3" "$4"
  start_a[$1]=$(column_median "$work/$1" 1)
  start_b[$1]=$(column_median "$work/$1" 2)
  start_a_cpu[$1]=$(column_median "$work/$1" 3)
  start_b_cpu[$1]=$(column_median "$work/$1" 4)
}

# compare KEY START_KEY [GROUP]: the ratio (A - A's start-up) / (B - B's
# start-up) of every pair of KEY (START_KEY empty: whole times); its median,
# the spread (largest over smallest), both sides' medians, and beside them
# the median ratio of CPU time (user and system), which load disturbs less.
# With GROUP, each ratio is taken over GROUP pairs in a row (their sums), so
# that an item of many short runs is judged over as many ratios as the
# others: the largest over the smallest of hundreds of single runs of a
# millisecond says how long the slowest scheduling delay was, not how noisy
# the item is.
compare() {
  local key=$1 sa=0 sb=0 sac=0 sbc=0 group=${3:-1}
  if [ -n "$2" ]; then
    sa=${start_a[$2]} sb=${start_b[$2]} sac=${start_a_cpu[$2]} sbc=${start_b_cpu[$2]}
  fi
  read -r ratio[$key] spread[$key] median_a[$key] median_b[$key] cpu_ratio[$key] < <(
    awk -v sa="$sa" -v sb="$sb" -v sac="$sac" -v sbc="$sbc" -v group="$group" '
      function median(v, n,   i, j, t) {
        for (i = 2; i <= n; i++) for (j = i; j > 1 && v[j - 1] > v[j]; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
        return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
      }
      {
        a[NR] = $1; b[NR] = $2; g = int((NR - 1) / group) + 1
        sum_a[g] += $1 - sa; sum_b[g] += $2 - sb; sum_ac[g] += $3 - sac; sum_bc[g] += $4 - sbc
      }
      END {
        for (g = 1; (g - 1) * group < NR; g++) {
          r[g] = sum_a[g] / sum_b[g]
          c[g] = (sum_bc[g] > 0) ? sum_ac[g] / sum_bc[g] : 0
        }
        n = g - 1; lo = r[1]; hi = r[1]
        for (i = 1; i <= n; i++) { if (r[i] < lo) lo = r[i]; if (r[i] > hi) hi = r[i] }
        printf "%.4g %.4g %.6f %.6f %.4g\n", median(r, n), (lo > 0 ? hi / lo : 99), median(a, NR), median(b, NR), median(c, n)
      }' "$work/$key")
  items+=("$key")
}

# measure_peak KEY ALLOWED_STATUS COMMAND...: median peak resident memory in
# KB. A status other than 0 and ALLOWED_STATUS (a crash) stops the bench.
# The report goes to $work/KEY.out.
measure_peak() {
  local key=$1 allowed=$2
  shift 2
  local values=() status
  for ((i = 0; i < memory_runs; i++)); do
    status=0
    /usr/bin/time -f %M -o "$work/peak" "$@" >"$work/$key.out" 2>/dev/null </dev/null || status=$?
    if [ "$status" -ne 0 ] && [ "$status" -ne "$allowed" ]; then
      echo "bench: '$*' ended with status $status" >&2
      exit 1
    fi
    values+=("$(tail -n 1 "$work/peak")")
  done
  peak[$key]=$(printf '%s\n' "${values[@]}" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
}

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
# Whether strace can trace here (not in every container).
tracing=0
if strace -qq -e trace=none true 2>/dev/null; then tracing=1; fi

# ---- Runner overhead: trivial tests -----------------------------------------
# Into a pipe the floor writes each test's line too, in the pieces that a
# runner flushing every piece must write (at one thread the start before
# the test and the rest after it; at more, the whole line at the result):
# what waking the pipe's reader costs is the machine's, the same for both
# sides. To /dev/null it writes nothing.
declare -A floor_lines=([null]="" [pipe]=lines)
# floor N THREADS SINK: the floor's command. At one thread it is a bare
# create and join per test (the join alone hands a result over, as the
# runner's does at one thread); at more, threads whose results come back
# through a queue.
floor() {
  if [ "$2" -eq 1 ]; then
    echo "$bin/bench_join_floor $1 ${floor_lines[$3]}"
  else
    echo "$bin/bench_thread_floor $1 $2 ${floor_lines[$3]}"
  fi
}
# The runner against the floor, report to /dev/null and into a pipe that a
# reader drains, at the budget's N; at 10 N for the growth.
for threads in 1 2; do
  runner="$bin/bench_runner_trivial"
  for sink in null pipe; do
    startup "start_trivial_${sink}_t$threads" "$sink" \
      "$runner 0 --test-threads $threads" "$(floor 0 "$threads" "$sink")"
  done
  for n in "${trivial_counts[@]}"; do
    sinks=(null pipe)
    count=$rounds
    if [ "$n" -eq "$big" ]; then sinks=(null); count=$big_rounds; fi
    for sink in "${sinks[@]}"; do
      key="trivial_${sink}_t${threads}_n$n"
      pairs "$key" "$count" "$sink" "$runner $n --test-threads $threads" "$(floor "$n" "$threads" "$sink")"
      compare "$key" "start_trivial_${sink}_t$threads"
    done
  done
done
# GoogleTest on the same trivial tests, for comparison only: it runs every
# test on its main thread, with no thread of its own.
pairs gtest_vs_runner_t1 "$rounds" null "$bin/bench_gtest_trivial $mid" \
  "$bin/bench_runner_trivial $mid --test-threads 1"
compare gtest_vs_runner_t1 ""
for n in 0 "${trivial_counts[@]}"; do
  measure_peak "memory_trivial_t2_n$n" 0 "$bin/bench_runner_trivial" "$n" --test-threads 2
done

# ---- Child-process runner -----------------------------------------------------
child=/bin/true
ctest_dir="$work/ctest"
mkdir -p "$ctest_dir"
for ((i = 0; i < spawn_count; i++)); do
  printf 'add_test(run_%d "%s")\n' "$i" "$child"
done >"$ctest_dir/CTestTestfile.cmake"
# The runner against the spawn floor that gives every run a new thread of
# its own, as the runner gives every test; then that floor against the same
# runs on long-lived workers: what a thread per test costs on this machine,
# which no runner that gives each test its own thread can avoid (reported,
# not a budget item).
spawn_floor() { echo "$bin/bench_spawn_floor $1 $2 $3 $child"; }
for threads in 1 2; do
  startup "start_spawn_t$threads" null \
    "$bin/bench_runner_spawn 0 $child --test-threads $threads" "$(spawn_floor 0 "$threads" thread-per-run)"
  key="spawn_t${threads}_n$spawn_count"
  pairs "$key" "$rounds" null "$bin/bench_runner_spawn $spawn_count $child --test-threads $threads" \
    "$(spawn_floor "$spawn_count" "$threads" thread-per-run)"
  compare "$key" "start_spawn_t$threads"
  startup "start_spawn_floors_t$threads" null "$(spawn_floor 0 "$threads" thread-per-run)" \
    "$(spawn_floor 0 "$threads" workers)"
  key="spawn_floors_t${threads}_n$spawn_count"
  pairs "$key" "$rounds" null "$(spawn_floor "$spawn_count" "$threads" thread-per-run)" \
    "$(spawn_floor "$spawn_count" "$threads" workers)"
  compare "$key" "start_spawn_floors_t$threads"
done
pairs spawn_vs_ctest "$rounds" null "$bin/bench_runner_spawn $spawn_count $child --test-threads 2" \
  "ctest --test-dir $ctest_dir -j2 -Q"
compare spawn_vs_ctest ""

# ---- The machinery, each piece against the same program without it -----------
# A = the program as built, B = the same program built without the piece
# (bench/CMakeLists.txt): whole runs, as both sides start alike. Each piece
# is measured where it is meant to pay: the stack pool and a test's thread
# that allocates nothing at 2 threads, where threads start and end fastest;
# the broken-pipe block into a pipe at 1 thread, where a test's line is two
# writes; the output chunks on runs of /bin/true, whose streams stay empty,
# and on floods.
trivial="$bin/bench_runner_trivial"
pairs stack_pool "$rounds" null "$trivial $mid --test-threads 2" \
  "${trivial}_without_stack_pool $mid --test-threads 2"
compare stack_pool ""
pairs quiet_test_threads "$rounds" null "$trivial $mid --test-threads 2" \
  "${trivial}_without_quiet_test_threads $mid --test-threads 2"
compare quiet_test_threads ""
pairs broken_pipe_block "$rounds" pipe "$trivial $mid --test-threads 1" \
  "${trivial}_without_broken_pipe_block $mid --test-threads 1"
compare broken_pipe_block ""
# The output chunks must cost a run of a silent child nothing in time ...
pairs mapped_chunks "$rounds" null "$bin/bench_runner_spawn $spawn_count $child --test-threads 2" \
  "$bin/bench_runner_spawn_without_mapped_chunks $spawn_count $child --test-threads 2"
compare mapped_chunks ""
# ... and they hold what a child writes: peak memory over four runs of
# a tool that floods its standard output with 100 MB, one at a time, with
# and without. (Floods not much larger than the largest chunk, 8 MiB, cost
# the same either way.)
for variant in "" _without_mapped_chunks; do
  measure_peak "flood$variant" 0 env VESK_FAKE_MEGABYTES=100 \
    "$bin/bench_runner_spawn$variant" 4 "$bin/bench_fake_tool" --test-threads 1
done
# What the stack pool and the block spare, counted where strace can trace:
# madvise calls (the C library's hand-back of an ended thread's stack) and
# signal-mask calls into a pipe, over 1,000 tests with and without.
# count_calls CALL COMMAND...: how often the command's threads made CALL.
count_calls() {
  local call=$1
  shift
  strace -f -qq -c -e trace="$call" -o "$work/calls" "$@" 2>/dev/null | cat >/dev/null
  awk -v call="$call" '$NF == call { n = $4 } END { print n + 0 }' "$work/calls"
}
declare -A calls
if [ "$tracing" -eq 1 ]; then
  calls[madvise]=$(count_calls madvise "$trivial" 1000 --test-threads 2)
  calls[madvise_without]=$(count_calls madvise "${trivial}_without_stack_pool" 1000 --test-threads 2)
  calls[sigmask]=$(count_calls rt_sigprocmask "$trivial" 1000 --test-threads 1)
  calls[sigmask_without]=$(count_calls rt_sigprocmask "${trivial}_without_broken_pipe_block" 1000 \
    --test-threads 1)
fi

# ---- End to end ---------------------------------------------------------------
pairs e2e_vs_sequential "$rounds" null "$bin/bench_golden_vesk" "bash bench/golden_script.sh $sandbox 1"
compare e2e_vs_sequential ""
pairs e2e_vs_two_jobs "$rounds" null "$bin/bench_golden_vesk" "bash bench/golden_script.sh $sandbox 2"
compare e2e_vs_two_jobs ""

# ---- Memory -------------------------------------------------------------------
measure_peak golden_vesk 0 "$bin/bench_golden_vesk"
# One direct-run case whose output is captured but never compared: past a
# MiB it waits in a scratch file, so the figure stays what a quiet run costs.
measure_peak golden_vesk_100mb 101 env VESK_BINARY="$bin/bench_fake_tool" \
  VESK_FAKE_MEGABYTES=100 "$bin/bench_golden_vesk" --exact golden_stop_all
# A case that compares the flood with a short golden file and fails: its
# report shows the whole output as a byte list, about 4.6 bytes per byte.
measure_peak golden_vesk_failure_report 101 env VESK_BINARY="$bin/bench_fake_tool" \
  VESK_FAKE_MEGABYTES="$flood_megabytes" "$bin/bench_golden_vesk" --exact golden_list_empty \
  --test-threads 1
report_kb=$(calc "$(stat -c %s "$work/golden_vesk_failure_report.out") / 1024")

# The same failing case in each console format with the XML result file,
# and in the two machine-readable formats without it: peak memory against
# the test's report (the largest of what it wrote: the console report or
# the result file), and, where strace can trace the suite, the bytes
# written to the result file and its temporary files over the run against
# the file's final size.
declare -A report_size_kb xml_written xml_size
xml_file="$work/result.xml"
experimental=(env TEST_RUNNER_EXPERIMENTAL=1)
# failing_case KEY XML(yes|no) FORMAT
failing_case() {
  local key=$1 xml=$2 format=$3 command=()
  rm -f "$xml_file"
  if [ "$xml" = yes ] && [ "$tracing" -eq 1 ]; then
    command=(strace -f -qq --seccomp-bpf -e trace=write,writev,pwrite64 -e signal=none -y -s 0
      -o "$work/$key.trace")
  fi
  command+=("${experimental[@]}" VESK_BINARY="$bin/bench_fake_tool"
    VESK_FAKE_MEGABYTES="$flood_megabytes")
  if [ "$xml" = yes ]; then command+=(XML_OUTPUT_FILE="$xml_file"); fi
  command+=("$bin/bench_golden_vesk" --exact golden_list_empty --test-threads 1
    -Z unstable-options --format "$format")
  measure_peak "$key" 101 "${command[@]}"
  local report_bytes
  report_bytes=$(stat -c %s "$work/$key.out")
  if [ "$xml" = yes ]; then
    xml_size[$key]=$(stat -c %s "$xml_file")
    if [ "${xml_size[$key]}" -gt "$report_bytes" ]; then report_bytes=${xml_size[$key]}; fi
    if [ "$tracing" -eq 1 ]; then
      xml_written[$key]=$(awk '/(write|writev|pwrite64)\([0-9]+<[^>]*result\.xml[^>]*>/ &&
        $NF ~ /^[0-9]+$/ { sum += $NF } END { printf "%d", sum }' "$work/$key.trace")
    fi
  fi
  report_size_kb[$key]=$(calc "$report_bytes / 1024")
}
xml_formats=(pretty terse json junit)
for format in "${xml_formats[@]}"; do failing_case "failure_report_xml_$format" yes "$format"; done
for format in json junit; do failing_case "failure_report_$format" no "$format"; done

# A standard-output mismatch of 100 MiB and (in the full run) 1 GiB, in
# pretty, json and junit and with the result file: peak memory and time of
# one run each. The tool's output waits in a scratch file, where the case
# compares it and each report lists it from as it writes.
declare -A mismatch_seconds
mismatch_sizes=(100)
if [ "$quick" -eq 0 ]; then mismatch_sizes+=(1024); fi
# large_mismatch MEGABYTES KIND(pretty|json|junit|xml)
large_mismatch() {
  local megabytes=$1 kind=$2 key="mismatch_${1}mb_$2" command=("${experimental[@]}")
  command+=(VESK_BINARY="$bin/bench_fake_tool" VESK_FAKE_MEGABYTES="$megabytes")
  if [ "$kind" = xml ]; then command+=(XML_OUTPUT_FILE="$work/mismatch.xml"); fi
  command+=("$bin/bench_golden_vesk" --exact golden_list_empty --test-threads 1)
  if [ "$kind" != xml ]; then command+=(-Z unstable-options --format "$kind"); fi
  local status=0
  /usr/bin/time -f '%M %e' -o "$work/peak" "${command[@]}" >/dev/null 2>&1 </dev/null || status=$?
  rm -f "$work/mismatch.xml"
  if [ "$status" -ne 101 ]; then
    echo "bench: the ${megabytes} MB mismatch ($kind) ended with status $status" >&2
    exit 1
  fi
  read -r "peak[$key]" "mismatch_seconds[$key]" < <(tail -n 1 "$work/peak")
}
for megabytes in "${mismatch_sizes[@]}"; do
  for kind in pretty json junit xml; do large_mismatch "$megabytes" "$kind"; done
done

# ---- Tool start-up ------------------------------------------------------------
# `vesk list` in an empty home beside a trivial program, for each way of
# linking; the budget takes the way the tool is built. The settings reach
# the measured programs through bench_pairs's own environment: an `env`
# wrapper would add a dynamic program's start to both sides.
empty_home="$work/home"
mkdir -p "$empty_home"
link_modes=(dynamic static_runtime static)
saved_home=${HOME-}
export HOME="$empty_home" QEV_HOME="$empty_home/.qev"
for link in "${link_modes[@]}"; do
  # `vesk list` says "No vesks." on standard error, once per run.
  pairs "startup_$link" "$startup_rounds" null "$bin/bench_vesk_$link list" "$bin/bench_trivial_$link" \
    2> >(grep -vx 'No vesks\.' >&2)
  compare "startup_$link" "" $((startup_rounds / rounds))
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
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

# ---- Report -------------------------------------------------------------------
# per_test KEY START_KEY SIDE N: microseconds per test or run above start-up.
per_test() {
  local side=$3 start value
  if [ "$side" = a ]; then start=${start_a[$2]}; value=${median_a[$1]}; else start=${start_b[$2]}; value=${median_b[$1]}; fi
  calc "($value - $start) / $4 * 1e6"
}

echo
echo "machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(awk '/MemTotal/ { printf "%.1f GB", $2 / 1048576 }' /proc/meminfo)"
echo "load average: before $load_before, after $load_after"
echo
echo "pairs: A over B, each pair's ratio (start-up subtracted where A and B are per-test figures);"
echo "cpu: the same ratio of CPU time (user and system), for comparison"
printf '%-26s %10s %10s %8s %8s %8s\n' pair "A ms" "B ms" ratio spread cpu
for key in "${items[@]}"; do
  printf '%-26s %10s %10s %8s %8s %8s\n' "$key" "$(calc "${median_a[$key]} * 1000")" \
    "$(calc "${median_b[$key]} * 1000")" "${ratio[$key]}" "${spread[$key]}" "${cpu_ratio[$key]}"
done

echo
echo "per test (start-up subtracted), microseconds:"
for n in "${trivial_counts[@]}"; do
  for threads in 1 2; do
    for sink in null pipe; do
      key="trivial_${sink}_t${threads}_n$n"
      [ -n "${ratio[$key]:-}" ] || continue
      printf '  N=%-7s t%s %-4s  runner %8s  floor %8s\n' "$n" "$threads" "$sink" \
        "$(per_test "$key" "start_trivial_${sink}_t$threads" a "$n")" \
        "$(per_test "$key" "start_trivial_${sink}_t$threads" b "$n")"
    done
  done
done
for threads in 1 2; do
  key="spawn_t${threads}_n$spawn_count" floors="spawn_floors_t${threads}_n$spawn_count"
  printf '  spawn t%s  runner %8s  floor, a thread per run %8s  on workers %8s\n' "$threads" \
    "$(per_test "$key" "start_spawn_t$threads" a "$spawn_count")" \
    "$(per_test "$key" "start_spawn_t$threads" b "$spawn_count")" \
    "$(per_test "$floors" "start_spawn_floors_t$threads" b "$spawn_count")"
done
echo "  the built vesk is linked: $vesk_link"
echo
echo "peak resident memory, MB:"
for key in memory_trivial_t2_n0 memory_trivial_t2_n$mid memory_trivial_t2_n$big golden_vesk \
  golden_vesk_100mb golden_vesk_failure_report; do
  printf '  %-34s %8s\n' "$key" "$(calc "${peak[$key]} / 1024")"
done
printf '  %-34s %8s\n' "failure report size" "$(calc "$report_kb / 1024")"
for key in "${!report_size_kb[@]}"; do
  printf '  %-34s %8s  (report %s MB)\n' "$key" "$(calc "${peak[$key]} / 1024")" \
    "$(calc "${report_size_kb[$key]} / 1024")"
done
for megabytes in "${mismatch_sizes[@]}"; do
  for kind in pretty json junit xml; do
    key="mismatch_${megabytes}mb_$kind"
    printf '  %-34s %8s  (%s s)\n' "$key" "$(calc "${peak[$key]} / 1024")" \
      "${mismatch_seconds[$key]}"
  done
done
printf '  %-34s %8s  (without the chunks %s)\n' "four floods of 100 MB" \
  "$(calc "${peak[flood]} / 1024")" "$(calc "${peak[flood_without_mapped_chunks]} / 1024")"
if [ "$tracing" -eq 1 ]; then
  echo "system calls over 1000 trivial tests: madvise ${calls[madvise]}" \
    "(without the stack pool ${calls[madvise_without]}), rt_sigprocmask into a pipe" \
    "${calls[sigmask]} (without the broken-pipe block ${calls[sigmask_without]})"
  echo "result file: bytes written over the run / final size"
  for format in "${xml_formats[@]}"; do
    key="failure_report_xml_$format"
    printf '  %-34s %s / %s\n' "$format" "${xml_written[$key]}" "${xml_size[$key]}"
  done
else
  echo "result file write volume: not measured (strace cannot trace here)"
fi

budget_failed=0
budget_noisy=0
# budget NAME MEASURED LIMIT [SPREAD] (lower is better)
budget() {
  local verdict=ok
  if [ -n "${4:-}" ] && awk "BEGIN { exit !($4 > $noisy_limit) }"; then
    verdict=noisy
    budget_noisy=1
  elif awk "BEGIN { exit !($2 > $3) }"; then
    verdict=MISS
    budget_failed=1
  fi
  echo "budget $1 $2 $3 $verdict"
}

# The larger spread of two items: a quotient of two ratios is as noisy as
# the noisier of them.
wider() { calc "(${spread[$1]} > ${spread[$2]}) ? ${spread[$1]} : ${spread[$2]}"; }

echo
for threads in 1 2; do
  for sink in null pipe; do
    key="trivial_${sink}_t${threads}_n$mid"
    budget "runner_per_test_vs_floor_${sink}_t$threads" "${ratio[$key]}" 1.15 "${spread[$key]}"
  done
done
for threads in 1 2; do
  small="trivial_null_t${threads}_n$mid" large="trivial_null_t${threads}_n$big"
  budget "growth_10x_vs_floor_growth_t$threads" "$(calc "${ratio[$large]} / ${ratio[$small]}")" 1.1 \
    "$(wider "$small" "$large")"
done
growth_memory=$(calc "(${peak[memory_trivial_t2_n$big]} - ${peak[memory_trivial_t2_n0]}) / (${peak[memory_trivial_t2_n$mid]} - ${peak[memory_trivial_t2_n0]})")
budget growth_memory_10x_tests "$growth_memory" 11
for threads in 1 2; do
  key="spawn_t${threads}_n$spawn_count"
  budget "spawn_per_run_vs_floor_t$threads" "${ratio[$key]}" 1.1 "${spread[$key]}"
done
# Lower is better everywhere: runner time over ctest's (at most 1 / 2.5).
budget spawn_time_vs_ctest_j2 "${ratio[spawn_vs_ctest]}" 0.4 "${spread[spawn_vs_ctest]}"
budget e2e_vs_sequential_script "${ratio[e2e_vs_sequential]}" 0.3 "${spread[e2e_vs_sequential]}"
budget e2e_vs_two_job_script "${ratio[e2e_vs_two_jobs]}" 0.3 "${spread[e2e_vs_two_jobs]}"
budget peak_kb_with_100mb_output "${peak[golden_vesk_100mb]}" "$(calc "30 * 1024")"
# Neither the tool's output nor the report's text is held: 30 MB whatever
# the report's size.
budget peak_kb_failure_report "${peak[golden_vesk_failure_report]}" "$(calc "30 * 1024")"
for key in failure_report_json failure_report_junit "${xml_formats[@]/#/failure_report_xml_}"; do
  budget "peak_kb_$key" "${peak[$key]}" "$(calc "30 * 1024")"
done
if [ "$tracing" -eq 1 ]; then
  for format in "${xml_formats[@]}"; do
    key="failure_report_xml_$format"
    budget "xml_written_vs_final_size_$format" "$(calc "${xml_written[$key]} / ${xml_size[$key]}")" 3
  done
fi
# Each piece of the machinery, with it over without: a time ratio above
# 1.05 (what this machine tells apart from the same program against itself)
# means the piece costs more than it buys; memory must be below 1.
# A standard-output mismatch: a peak under 100 MB at any size, since
# neither the output nor the report's text is ever held.
for megabytes in "${mismatch_sizes[@]}"; do
  for kind in pretty json junit xml; do
    key="mismatch_${megabytes}mb_$kind"
    budget "peak_kb_$key" "${peak[$key]}" "$(calc "100 * 1024")"
  done
done
budget stack_pool_vs_without_t2 "${ratio[stack_pool]}" 1.05 "${spread[stack_pool]}"
budget quiet_test_threads_vs_without_t2 "${ratio[quiet_test_threads]}" 1.05 "${spread[quiet_test_threads]}"
budget broken_pipe_block_vs_without_pipe_t1 "${ratio[broken_pipe_block]}" 1.05 "${spread[broken_pipe_block]}"
budget peak_mapped_chunks_vs_without "$(calc "${peak[flood]} / ${peak[flood_without_mapped_chunks]}")" 1
budget vesk_list_vs_trivial_startup "${ratio[startup_$vesk_link]}" 1.2 "${spread[startup_$vesk_link]}"

if [ "$budget_noisy" -ne 0 ]; then
  echo "bench: some ratios spread more than ${noisy_limit} times; rerun them on a quieter machine" >&2
fi
if [ "$quick" -eq 0 ] && [ "$budget_failed" -ne 0 ]; then
  exit 1
fi
exit 0

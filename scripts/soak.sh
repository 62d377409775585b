#!/usr/bin/env bash
# Runs the golden suite against the bundled tool many times in a row, with
# the thread counts 1, 2, 4 and 9 in turn, and checks that it stays sound:
#   - every run passes all nine tests (no flaky result);
#   - no home is left in the run's private TMPDIR, and no process that the
#     run started is still alive after it;
#   - the suite's open descriptors and zombie children, sampled from /proc
#     by an observer in front of the tool at every direct run, stay flat:
#     with one thread every sample of every run sees the same count, and
#     no sample with one thread finds a zombie (a sanitizer build opens
#     descriptors of its own at any time: there the counts are reported,
#     not checked);
#   - the suite's peak memory (/usr/bin/time %M) stays flat: the median of
#     the last quarter of the runs is within 25% of the first quarter's.
# Then it interrupts runs at random moments (SIGINT, SIGTERM or SIGHUP to
# the suite alone) and checks that each one either finished or died by that
# signal, and that no home and no process of it is left. Last, the same
# through `timeout -s SIG`, which signals the suite's pid and then its whole
# process group, while the tool leaves a grandchild holding its streams
# (list) and a member of its group that ignores SIGTERM (stop): every run
# must die by the signal with the interrupt line, leaving nothing.
#
# usage: scripts/soak.sh [--runs N] [--interrupted N] [--grouped N] [--build DIR]
#   --runs N         number of runs (default 200)
#   --interrupted N  number of runs interrupted through the pid (default 50)
#   --grouped N      number of runs ended by `timeout` (default 50)
#   --build DIR      an existing build directory of any preset (default:
#                    configure build/soak, a Debug build)
set -euo pipefail
cd "$(dirname "$0")/.."

runs=200
interrupted=50
grouped=50
build=
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs="$2"; shift ;;
    --interrupted) interrupted="$2"; shift ;;
    --grouped) grouped="$2"; shift ;;
    --build) build="$2"; shift ;;
    *) echo "usage: scripts/soak.sh [--runs N] [--interrupted N] [--grouped N] [--build DIR]" >&2; exit 2 ;;
  esac
  shift
done

bash scripts/install-deps.sh
if [ ! -x /usr/bin/time ]; then
  echo "soak: /usr/bin/time is missing (Debian package: time)" >&2
  exit 1
fi
if [ -z "$build" ]; then
  build=build/soak
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGOLDEN_VESK_PLACE_TOOL=OFF >/dev/null
fi
cache=$build/CMakeCache.txt
if [ ! -f "$cache" ]; then
  echo "soak: $build is not a configured build directory" >&2
  exit 1
fi
cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$cache"; }
# A tree that places the tool under the project root runs golden_vesk
# itself; the others run the suite's copy against the bundled tree.
if [ "$(cache_value GOLDEN_VESK_PLACE_TOOL)" = OFF ]; then
  cmake --build "$build" --target golden_vesk_bundled fault_vesk | grep -v "^\[" || true
  suite=$build/e2e/golden/golden_vesk_bundled
  tool=$(cd "$build/e2e/golden/bundled/target/debug" && pwd)/vesk
else
  cmake --build "$build" --target golden_vesk vesk fault_vesk | grep -v "^\[" || true
  suite=$build/tests/golden_vesk/golden_vesk
  tool=$(cache_value CMAKE_HOME_DIRECTORY)/target/debug/vesk
fi
observer=$(cd "$build/e2e/faults" && pwd)/fault_vesk
sanitized=
case "$(cache_value CMAKE_CXX_FLAGS)" in *-fsanitize*) sanitized=yes ;; esac
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/tmp"
: >"$work/summary"

thread_counts=(1 2 4 9)
problems=0
problem() {
  echo "soak: run $1: $2" >&2
  problems=$((problems + 1))
}

for ((run = 1; run <= runs; run++)); do
  threads=${thread_counts[$(((run - 1) % ${#thread_counts[@]}))]}
  observed=$work/observed.$run
  if ! env TMPDIR="$work/tmp" VESK_BINARY="$observer" FAULT_VESK_EXEC="$tool" \
      FAULT_VESK_ALL=observe FAULT_VESK_OBSERVE_FILE="$observed" \
      /usr/bin/time -f %M -o "$work/peak.$run" \
      "$suite" --test-threads "$threads" >"$work/out" 2>"$work/err"; then
    problem "$run" "failed with $threads threads:
$(grep -h -A4 -E '^thread .* panicked|^error' "$work/out" "$work/err" | head -20)"
  elif ! grep -q "test result: ok. 9 passed; 0 failed;" "$work/out"; then
    problem "$run" "not all nine passed"
  fi
  if [ -n "$(ls -A "$work/tmp")" ]; then
    problem "$run" "left behind in TMPDIR: $(ls -A "$work/tmp" | tr '\n' ' ')"
    rm -rf "${work:?}/tmp/"* "${work:?}/tmp/".[!.]*
  fi
  # A process of the run still alive carries the run's TMPDIR.
  leftover=$(grep -lzx "TMPDIR=$work/tmp" /proc/[0-9]*/environ 2>/dev/null | grep -v "^/proc/$$/" || true)
  [ -z "$leftover" ] || problem "$run" "processes still alive: $leftover"
  # time writes a line of its own before the figure when the status is not 0.
  echo "$threads $(tail -n 1 "$work/peak.$run") $(awk 'BEGIN{min=1e9;max=0;z=0} {if($1<min)min=$1; if($1>max)max=$1; if($3>z)z=$3} END{print min, max, z, NR}' "$observed")" >>"$work/summary"
done

# Columns of the summary: threads, peak kB, fewest and most descriptors
# seen in one run, most zombies seen, samples.
report=$(awk '
  { n[$1]++; if (!($1 in dmin) || $3 < dmin[$1]) dmin[$1] = $3; if ($4 > dmax[$1]) dmax[$1] = $4;
    if ($5 > z[$1]) z[$1] = $5; if (!($1 in pmin) || $2 < pmin[$1]) pmin[$1] = $2; if ($2 > pmax[$1]) pmax[$1] = $2 }
  END { for (t in n) printf "threads %s: %d runs; descriptors %d..%d; zombies at most %d; peak %d..%d kB\n", t, n[t], dmin[t], dmax[t], z[t], pmin[t], pmax[t] }' "$work/summary" | sort -n -k2)
echo "$report"

# One thread: one test's descriptors at a time, the same in every sample.
read -r one_min one_max one_zombies < <(awk '$1 == 1 { if (!m || $3 < lo) lo = $3; if ($4 > hi) hi = $4; if ($5 > z) z = $5; m = 1 } END { print lo + 0, hi + 0, z + 0 }' "$work/summary")
if [ -n "$sanitized" ]; then
  echo "descriptors with one thread: $one_min..$one_max (a sanitizer build: not checked)"
else
  [ "$one_min" = "$one_max" ] || problem all "descriptors with one thread vary: $one_min..$one_max"
fi
[ "$one_zombies" = 0 ] || problem all "a zombie child with one thread"

quarter=$((runs / 4))
if [ "$quarter" -gt 0 ]; then
  median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
  first=$(head -n "$quarter" "$work/summary" | cut -d' ' -f2 | median)
  last=$(tail -n "$quarter" "$work/summary" | cut -d' ' -f2 | median)
  echo "peak memory: median $first kB over the first $quarter runs, $last kB over the last $quarter"
  [ "$last" -le $((first + first / 4)) ] || problem all "peak memory grew from $first kB to $last kB"
fi

# Interrupted runs: the signal comes at a random moment of the run, to the
# suite's pid only, as from `kill`. One timed run gives the window (a whole
# run takes a few tens of milliseconds on an idle machine).
signals=(INT TERM HUP)
cut_short=0
before_start=0
window_ms=0
if [ "$interrupted" != 0 ]; then
  started=$(date +%s%N)
  TMPDIR="$work/tmp" "$suite" >/dev/null 2>&1 || true
  window_ms=$((($(date +%s%N) - started) / 1000000))
  [ "$window_ms" -ge 10 ] || window_ms=10
fi
for ((run = 1; run <= interrupted; run++)); do
  threads=${thread_counts[$(((run - 1) % ${#thread_counts[@]}))]}
  signal=${signals[$((RANDOM % ${#signals[@]}))]}
  TMPDIR="$work/tmp" "$suite" --test-threads "$threads" >"$work/out" 2>"$work/err" &
  pid=$!
  delay_ms=$((RANDOM % window_ms))
  sleep "$((delay_ms / 1000)).$(printf '%03d' $((delay_ms % 1000)))"
  kill -s "$signal" "$pid" 2>/dev/null || true
  status=0
  wait "$pid" || status=$?
  number=$(kill -l "$signal")
  # Died by the signal: with its line once the run had begun, without one
  # when the signal came during start-up (nothing to clean up yet).
  if [ "$status" = $((128 + number)) ]; then
    cut_short=$((cut_short + 1))
    grep -q "^error: interrupted by SIG$signal; " "$work/err" || before_start=$((before_start + 1))
  elif [ "$status" != 0 ]; then
    problem "interrupted $run" "SIG$signal gave status $status: $(head -c 300 "$work/err")"
  fi
  if [ -n "$(ls -A "$work/tmp")" ]; then
    problem "interrupted $run" "SIG$signal left behind in TMPDIR: $(ls -A "$work/tmp" | tr '\n' ' ')"
    rm -rf "${work:?}/tmp/"* "${work:?}/tmp/".[!.]*
  fi
  leftover=$(grep -lzx "TMPDIR=$work/tmp" /proc/[0-9]*/environ 2>/dev/null | grep -v "^/proc/$$/" || true)
  [ -z "$leftover" ] || problem "interrupted $run" "SIG$signal: processes still alive: $leftover"
done
[ "$interrupted" = 0 ] ||
  echo "interrupted runs: $interrupted within ${window_ms} ms, of which $cut_short died by the signal" \
    "($before_start of them during start-up; the others had finished)"

# Runs ended by `timeout`, at a random moment of their first second: the
# signal reaches the suite's pid and then its group (timeout leads a group
# of its own). The tools take ten seconds, far beyond any delay of the
# signal on a loaded machine, so every run is cut short.
timed_out_before_start=0
for ((run = 1; run <= grouped; run++)); do
  threads=${thread_counts[$(((run - 1) % ${#thread_counts[@]}))]}
  signal=${signals[$((RANDOM % ${#signals[@]}))]}
  status=0
  timeout --preserve-status -s "$signal" "0.$(printf '%03d' $((RANDOM % 1000)))" \
    env TMPDIR="$work/tmp" VESK_BINARY="$observer" FAULT_VESK_LIST=linger \
    FAULT_VESK_STOP=stubborn,hang FAULT_VESK_HANG_MS=10000 \
    "$suite" --test-threads "$threads" >"$work/out" 2>"$work/err" || status=$?
  number=$(kill -l "$signal")
  if [ "$status" != $((128 + number)) ]; then
    problem "grouped $run" "SIG$signal gave status $status: $(head -c 300 "$work/err")
$(grep -A6 -E '^thread .* panicked|^failures:|^test result' "$work/out" | head -20)"
  elif ! grep -q "^error: interrupted by SIG$signal; " "$work/err"; then
    if [ -s "$work/err" ]; then
      problem "grouped $run" "SIG$signal: $(head -c 300 "$work/err")"
    else
      timed_out_before_start=$((timed_out_before_start + 1))
    fi
  elif [ "$(wc -l <"$work/err")" != 1 ]; then
    problem "grouped $run" "SIG$signal: more than the one line: $(head -c 300 "$work/err")"
  fi
  if [ -n "$(ls -A "$work/tmp")" ]; then
    problem "grouped $run" "SIG$signal left behind in TMPDIR: $(ls -A "$work/tmp" | tr '\n' ' ')"
    rm -rf "${work:?}/tmp/"* "${work:?}/tmp/".[!.]*
  fi
  leftover=$(grep -lzx "TMPDIR=$work/tmp" /proc/[0-9]*/environ 2>/dev/null | grep -v "^/proc/$$/" || true)
  if [ -n "$leftover" ]; then
    problem "grouped $run" "SIG$signal: processes still alive: $leftover"
    for entry in $leftover; do kill -KILL "$(basename "$(dirname "$entry")")" 2>/dev/null || true; done
  fi
done
[ "$grouped" = 0 ] ||
  echo "runs ended by timeout: $grouped, of which $timed_out_before_start were signalled" \
    "during start-up (no line: no test had begun)"

if [ "$problems" -gt 0 ]; then
  echo "soak: $problems problem(s) in $runs runs" >&2
  exit 1
fi
echo "soak: $runs runs, no problem"

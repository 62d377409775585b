#!/usr/bin/env bash
# The golden suite's work done by a plain shell script, as the comparison
# for the suite's own speed: per case a temporary home with the settings
# file, the same tool runs with the same environment, the golden
# comparisons, and removal of the home.
#
#   golden_script.sh PROJECT_ROOT JOBS
#
# The tool is PROJECT_ROOT/target/debug/vesk, the golden files are under
# PROJECT_ROOT/tests/golden/vesk. Prints a line per failed case; exits 1 if
# any case failed.
set -uo pipefail

root=$1
jobs=$2
vesk="$root/target/debug/vesk"
golden="$root/tests/golden/vesk"
temp="${TMPDIR:-/tmp}"

new_home() {
  home=$(mktemp -d "$temp/.tmpXXXXXX") || return 1
  mkdir -p "$home/.claude"
  printf '{"env":{"VESK":"%s","LIVE":"%s live"},"hooks":{}}' "$vesk" "$vesk" \
    >"$home/.claude/settings.json"
}

drop_home() {
  rm -rf "$home" "$home.out" "$home.err"
}

# tool ARGS...: runs the tool in the isolated environment; sets `code`.
tool() {
  HOME="$home" USERPROFILE="$home" QEV_HOME="$home/.qev" VESK="$vesk" LIVE="$vesk live" \
    "$vesk" "$@" </dev/null >"$home.out" 2>"$home.err"
  code=$?
}

# pipeline SCRIPT: runs a bash pipeline in the isolated environment.
pipeline() {
  HOME="$home" USERPROFILE="$home" QEV_HOME="$home/.qev" VESK="$vesk" LIVE="$vesk live" \
    bash -c "$1" </dev/null >"$home.out" 2>"$home.err"
  code=$?
}

expect_code() {
  local expected
  read -r expected <"$golden/$1.exitcode"
  [ "$code" -eq "$expected" ] || { echo "$1: exit code $code, expected $expected"; return 1; }
}

expect_stderr() {
  grep -qF -- "$2" "$home.err" || { echo "$1: stderr lacks '$2'"; return 1; }
}

case_list_empty() {
  tool list
  expect_code list_empty &&
    { cmp -s "$home.out" "$golden/list_empty.stdout" || { echo "list_empty: stdout differs"; false; }; } &&
    expect_stderr list_empty "No vesks."
}
case_unknown_cmd() {
  tool foobar
  expect_code unknown_cmd && expect_stderr unknown_cmd foobar && expect_stderr unknown_cmd "Usage:"
}
case_stop_nonexistent() {
  tool stop nosuchid
  expect_code stop_nonexistent && expect_stderr stop_nonexistent "STOPPED:nosuchid"
}
case_cleanup_session_empty() { tool cleanup-session; expect_code cleanup_session_empty; }
case_session_resume_empty() { tool session-resume; expect_code session_resume_empty; }
case_stop_all() { tool stop --all; expect_code stop_all; }
case_setup() {
  tool setup testid
  expect_code setup && expect_stderr setup "READY:testid" &&
    { [ -e "$home/.qev/veskery/testid/ready" ] || { echo "setup: no ready marker"; false; }; }
}
case_deliver() {
  tool setup recvr
  pipeline "echo 'hello world' | $vesk deliver recvr senderid"
  expect_code deliver && expect_stderr deliver "SENT:recvr" && { tool stop recvr; true; }
}
case_deliver_no_target() {
  pipeline "echo 'msg' | $vesk deliver nosuchid fromid"
  expect_code deliver_no_target && expect_stderr deliver_no_target "NO_PERCH:nosuchid"
}

run_case() {
  local home code
  new_home || return 1
  "case_$1"
  local status=$?
  drop_home
  return $status
}

cases=(cleanup_session_empty deliver deliver_no_target list_empty session_resume_empty
  setup stop_all stop_nonexistent unknown_cmd)
failed=0
running=0
for name in "${cases[@]}"; do
  if [ "$jobs" -le 1 ]; then
    run_case "$name" || failed=1
    continue
  fi
  if [ "$running" -ge "$jobs" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
  run_case "$name" &
  running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
exit "$failed"

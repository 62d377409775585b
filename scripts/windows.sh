#!/usr/bin/env bash
# Cross-builds the windows preset (64-bit Windows, mingw-w64) and runs its
# tests under Wine, in a Wine prefix of its own under the build directory.
# Arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh windows
cmake --preset windows >/dev/null
cmake --build --preset windows

# Debian's wine64 keeps its programs outside the search path.
wine_dir=/usr/lib/wine
export WINEPREFIX="$PWD/build/windows/wine"
export WINEDEBUG=-all
# A crashing test ends; no debugger waits for someone to close its dialog.
export WINEDLLOVERRIDES=winedbg.exe=d

# The Wine server and the prefix's services start once, here, with their
# streams on /dev/null: started by the first test they would inherit
# ctest's pipes, and every test would wait for them to close. The server
# needs the prefix's directory to exist; it stays for the whole ctest
# (-p), and the prefix is filled on it. Without it every test starts a
# server of its own, which takes seconds each time.
mkdir -p "$WINEPREFIX"
# Its error goes to a file: the server itself keeps the streams it is given.
server_log="$WINEPREFIX/wineserver-start.log"
server_status=0
"$wine_dir/wineserver" -p </dev/null >/dev/null 2>"$server_log" || server_status=$?
server_error=$(head -c 300 "$server_log" | tr '\n' ' ')
case $server_status in
  0) trap '"$wine_dir/wineserver" -k </dev/null >/dev/null 2>&1 || true' EXIT ;;
  2) ;;  # one already runs for this prefix (another run's): it stays
  *)
    echo "windows.sh: cannot start a persistent Wine server for $WINEPREFIX" \
      "(status $server_status${server_error:+: ${server_error% }});" \
      "each test starts its own, and the tests take longer" >&2
    ;;
esac
"$wine_dir/wine64" cmd /c exit </dev/null >/dev/null 2>&1

# Under load, Wine now and then fails to start a process at all (CreateProcess
# gives "Internal error", 1359) in a test that passes otherwise. The failed
# tests run once more, saying so; the second run decides.
if ! ctest --preset windows "$@"; then
  echo "windows.sh: running the failed tests once more (Wine fails a process" \
    "start now and then under load); this run decides" >&2
  ctest --preset windows --rerun-failed --output-on-failure "$@"
fi

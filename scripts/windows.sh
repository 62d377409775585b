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
# ctest's pipes, and every test would wait for them to close.
"$wine_dir/wineserver" -p </dev/null >/dev/null 2>&1 || true  # 2: one already runs
trap '"$wine_dir/wineserver" -k </dev/null >/dev/null 2>&1 || true' EXIT
"$wine_dir/wine64" cmd /c exit </dev/null >/dev/null 2>&1

ctest --preset windows "$@"

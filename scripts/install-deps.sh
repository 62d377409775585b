#!/usr/bin/env bash
# Makes sure the Debian packages that the build and the tests need are
# installed. As root it installs what is missing; otherwise it names the
# packages and the command to install them.
set -euo pipefail

packages=(
  cmake ninja-build g++ bash
  libgtest-dev libgmock-dev libfmt-dev libncurses-dev
  nlohmann-json3-dev libxml2-dev libxml2-utils libdtl-dev python3 python3-junitparser
)
# Extra packages for a purpose, named by the caller: fuzz, bench, windows,
# npm (scripts/install-bazel.sh, where no npm is installed yet), format,
# clang (the clang build of scripts/sanitizers.sh).
for extra in "$@"; do
  case "$extra" in
    fuzz | clang) packages+=(clang-16 libclang-rt-16-dev) ;;
    bench) packages+=(hyperfine time libbenchmark-dev strace) ;;
    # The cross build for 64-bit Windows and Wine to run its tests; the
    # header-only libraries and GoogleTest's sources come from Debian too.
    windows) packages+=(g++-mingw-w64-x86-64-posix wine64 googletest libfmt-dev
                        nlohmann-json3-dev libdtl-dev) ;;
    npm) packages+=(npm) ;;
    format) packages+=(clang-format) ;;
    *) echo "install-deps: unknown extra '$extra'" >&2; exit 2 ;;
  esac
done

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
else
  echo "Missing Debian packages: ${missing[*]}" >&2
  echo "Install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi

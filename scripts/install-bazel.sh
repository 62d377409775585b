#!/usr/bin/env bash
# Installs Bazel 2.1 into a build tree for the Bazel end-to-end test
# (e2e/bazel): the npm package @bazel/bazel-linux_x64@2.1.0, which carries
# its own Java. Usage: scripts/install-bazel.sh [BUILD_DIR] (default
# build/default). Without it that test is skipped, naming this script.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${1:-build/default}
prefix="$build_dir/tools/bazel"
binary="$prefix/node_modules/@bazel/bazel-linux_x64/bazel-2.1.0-linux-x86_64"

if [ "$(uname -s)-$(uname -m)" != "Linux-x86_64" ]; then
  echo "install-bazel: the package is for x86-64 Linux only; the Bazel test will be skipped" >&2
  exit 0
fi
if [ -x "$binary" ]; then
  exit 0
fi
if ! command -v npm >/dev/null 2>&1; then
  bash scripts/install-deps.sh npm
fi
mkdir -p "$prefix"
echo "install-bazel: installing @bazel/bazel-linux_x64@2.1.0 into $prefix"
npm install --prefix "$prefix" --no-audit --no-fund --loglevel=error @bazel/bazel-linux_x64@2.1.0
test -x "$binary"

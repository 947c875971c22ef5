#!/usr/bin/env bash
# Configures and builds the project in ./build (or $FABRION_BUILD_DIR). The compiler's chatter goes to
# build/build.log and is shown only when the build fails.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${FABRION_BUILD_DIR:-build}
mkdir -p "$build"
log="$build/build.log"
echo "Building in $build ..."
if ! { cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo && cmake --build "$build" -j"$(nproc)" "$@"; } >"$log" 2>&1; then
  grep -E 'error|Error' "$log" | head -40 >&2 || true
  echo "build failed; the whole output is in $log" >&2
  exit 1
fi

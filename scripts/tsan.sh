#!/usr/bin/env bash
# Runs the M-Bus scanner's own code under ThreadSanitizer: builds tsan/ with clang in a build tree of its
# own and runs the two-thread harness. Prints one line; on a race or a failed expectation, the report.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${FABRION_TSAN_BUILD_DIR:-build-tsan}
mkdir -p "$build"
if ! { CXX=clang++ cmake -S tsan -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
       cmake --build "$build" -j"$(nproc)"; } >"$build/build.log" 2>&1; then
  cat "$build/build.log"
  echo "tsan: the harness did not build" >&2
  exit 1
fi
log=$build/tsan.log
if TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" "$build/tsan_mbusscan" >"$log" 2>&1; then
  tail -n 1 "$log"
else
  tail -n 80 "$log"
  echo "tsan: FAILED; full log $log" >&2
  exit 1
fi

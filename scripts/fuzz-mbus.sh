#!/usr/bin/env bash
# Fuzzes the M-Bus telegram decoder: builds its libFuzzer target with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in a build tree of its own and runs it for SECONDS (default 60), starting from
# the composed telegrams in fuzz/corpus. Prints one line; on a finding, the end of the fuzzer's log and
# the path of the input that caused it.
#   scripts/fuzz-mbus.sh [SECONDS]        e.g. scripts/fuzz-mbus.sh 3600 for an hour
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=${FABRION_FUZZ_BUILD_DIR:-build-fuzz}

mkdir -p "$build/corpus"
if ! { CXX=clang++ cmake -S fuzz -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
       cmake --build "$build" -j"$(nproc)"; } >"$build/build.log" 2>&1; then
  cat "$build/build.log"
  echo "fuzz-mbus: the fuzz target did not build" >&2
  exit 1
fi

log=$build/fuzz.log
# A small quarantine of freed memory keeps an hour's run well inside the memory limit (the default lets
# AddressSanitizer hold on to a gigabyte and more).
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=16}
if "$build/fuzz_mbus" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
     -artifact_prefix="$build/" "$build/corpus" fuzz/corpus >"$log" 2>&1; then
  execs=$(awk '/^stat::number_of_executed_units/ {print $2}' "$log")
  echo "fuzz-mbus: no finding in ${seconds} s (${execs:-?} executions, corpus $(ls "$build/corpus" | wc -l) inputs)"
else
  tail -n 60 "$log"
  echo "fuzz-mbus: FINDING after at most ${seconds} s; full log $log, input $(ls -t "$build"/crash-* "$build"/leak-* "$build"/timeout-* "$build"/oom-* 2>/dev/null | head -1)" >&2
  exit 1
fi

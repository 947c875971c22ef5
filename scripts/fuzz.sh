#!/usr/bin/env bash
# Fuzzes what reads untrusted bytes: builds the libFuzzer targets with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in a build tree of their own and runs one of them for SECONDS (default 60),
# starting from the seed inputs in fuzz/corpus-TARGET. Prints one line; on a finding, the end of the
# fuzzer's log and the path of the input that caused it.
#   scripts/fuzz.sh mbus [SECONDS]     M-Bus telegrams, wired and wireless
#   scripts/fuzz.sh files [SECONDS]    language files, the settings file, ParGen.xml
#   scripts/fuzz.sh dcp [SECONDS]      PROFINET discovery frames from the cable
#   e.g. scripts/fuzz.sh mbus 3600 for an hour
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:?usage: scripts/fuzz.sh mbus|files|dcp [SECONDS]}
seconds=${2:-60}
build=${FABRION_FUZZ_BUILD_DIR:-build-fuzz}
case "$target" in mbus|files|dcp) ;; *) echo "fuzz: no target '$target' (mbus, files, dcp)" >&2; exit 2 ;; esac

mkdir -p "$build/corpus-$target"
if ! { CXX=clang++ cmake -S fuzz -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
       cmake --build "$build" -j"$(nproc)" --target "fuzz_$target"; } >"$build/build.log" 2>&1; then
  cat "$build/build.log"
  echo "fuzz-$target: the fuzz target did not build" >&2
  exit 1
fi

log=$build/fuzz-$target.log
# A small quarantine of freed memory keeps an hour's run well inside the memory limit (the default lets
# AddressSanitizer hold on to a gigabyte and more).
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=16}
if "$build/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
     -artifact_prefix="$build/$target-" "$build/corpus-$target" "fuzz/corpus-$target" >"$log" 2>&1; then
  execs=$(awk '/^stat::number_of_executed_units/ {print $2}' "$log")
  echo "fuzz-$target: no finding in ${seconds} s (${execs:-?} executions, corpus $(ls "$build/corpus-$target" | wc -l) inputs)"
else
  tail -n 60 "$log"
  echo "fuzz-$target: FINDING after at most ${seconds} s; full log $log, input $(ls -t "$build/$target"-* 2>/dev/null | head -1)" >&2
  exit 1
fi

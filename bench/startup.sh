#!/usr/bin/env bash
# Start-up cost of the configurator against an empty Qt dialog: instructions counted by callgrind (stable
# from run to run) and peak resident memory from /usr/bin/time. Run after a build:
#   bench/startup.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
bin=$build/bin
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

instructions() {
  valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" "$@" >/dev/null 2>"$work/cg.log"
  grep -E '^summary:' "$work/cg.out" | awk '{print $2}'
}
peak_kb() {
  /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -1
}

fab=$(instructions "$bin/bench_startup_fabrion")
empty=$(instructions "$bin/bench_startup_empty")
fab_kb=$(peak_kb "$bin/bench_startup_fabrion")
empty_kb=$(peak_kb "$bin/bench_startup_empty")
echo "instructions: fabrion $fab, empty dialog $empty, ratio $(awk -v a="$fab" -v b="$empty" 'BEGIN{printf "%.2f", a/b}')"
echo "peak resident: fabrion ${fab_kb} kB, empty dialog ${empty_kb} kB, difference $(( (fab_kb - empty_kb) / 1024 )) MB"

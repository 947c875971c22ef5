#!/usr/bin/env bash
# Instructions per decoded wired M-Bus telegram, counted by callgrind inside the decoding loop only (the
# reading of the files and the start-up are not counted). Frames: the real telegrams in
# ../shared/mbus-frames when that folder exists, else the composed ones of the tests; or the paths given.
#   bench/mbus_decode.sh [BUILD_DIR] [PATH...]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
shift || true
paths=("$@")
if [ ${#paths[@]} -eq 0 ]; then
  if [ -d ../shared/mbus-frames ]; then paths=(../shared/mbus-frames); else paths=(tests/data/mbus/wired.txt); fi
fi
bin=$build/bin/bench_mbus_decode
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$bin" --repeat 200 "${paths[@]}"
repeat=20
valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" --toggle-collect='*decodeAll*' \
  "$bin" --repeat "$repeat" "${paths[@]}" >"$work/run.txt" 2>"$work/cg.log"
frames=$(awk '{print $2}' "$work/run.txt" | tr -d ,)
total=$(awk '/^summary:/ {print $2}' "$work/cg.out")
# decodeAll runs repeat + 1 times (one warm-up pass).
echo "callgrind: $total instructions for $(( (repeat + 1) * frames )) frames," \
     "$(( total / ((repeat + 1) * frames) )) instructions per frame"

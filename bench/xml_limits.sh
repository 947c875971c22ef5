#!/usr/bin/env bash
# Time and peak resident memory of refusing three hostile documents through the loader every reader
# uses: one element nested 100,000 deep, one element with 200,000 attributes, a 50 MB file. Each load is
# a process of its own, so its peak memory is its own. For scale, the last line loads the largest flat
# document the size limit lets through. Run after a build:
#   bench/xml_limits.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
bin=$build/bin/bench_xml_limits
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$bin" make "$work"
for doc in deep attributes large at-limit; do
  size=$(stat -c %s "$work/$doc.xml")
  /usr/bin/time -f '%e s wall, %M kB peak resident' -o "$work/time.txt" "$bin" load "$work/$doc.xml" >"$work/out.txt"
  echo "$doc.xml ($size bytes): $(cat "$work/out.txt")"
  echo "  whole process: $(cat "$work/time.txt")"
done

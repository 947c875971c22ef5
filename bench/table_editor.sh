#!/usr/bin/env bash
# Showing the Modbus master access editor with both tables full and saving it: milliseconds (medians of
# 20 runs), then the instructions of one showing and saving counted by callgrind. Run after a build:
#   bench/table_editor.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
bin=$build/bin/bench_table_editor
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$bin" --repeat 20
valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" --toggle-collect='showAndSave*' \
  "$bin" --repeat 1 >/dev/null 2>"$work/cg.log"
echo "callgrind: $(awk '/^summary:/ {print $2}' "$work/cg.out") instructions for one showing and saving"

#!/usr/bin/env bash
# Longest pause of the Scan & Decode window's event loop during a primary scan of the 251 addresses
# against the simulated gateway, beside the idle window. Every run happens in a network namespace of its
# own that has nothing but loopback, and only 127.0.0.1 is bound. Needs root (or a system that allows
# unprivileged user and network namespaces). Run after a build:
#   bench/scan_decode_pause.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
bin=$(realpath "$build/bin/bench_scan_decode_pause")
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
if [ "$(id -u)" -eq 0 ]; then unshare_flags=(-n); else unshare_flags=(-r -n); fi

run() {
  unshare "${unshare_flags[@]}" sh -c 'ip link set lo up && exec "$@"' sh "$bin" "$@" 2>/dev/null
}

echo "== baseline: the window for 10 s without a scan"; run --idle
echo "== every address answers (251 meters), 38400 baud"; run --meters 251
echo "== 10 meters, 241 silent addresses, 38400 baud"; run --meters 10

#!/usr/bin/env bash
# Longest pause of the event loop while the update dialog checks a device, with real echo requests, for
# both kinds of ICMP socket, a device that answers and none. Every run happens in a network namespace of
# its own that has nothing but loopback, and only 127.0.0.1 is ever asked; "no device" is loopback told to
# ignore echo requests (net.ipv4.icmp_echo_ignore_all=1, a setting of that namespace alone). Needs root
# (or a system that allows unprivileged user and network namespaces). Run after a build:
#   bench/update_echo_pause.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
bin=$(realpath "$build/bin/bench_update_echo_pause")
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
if [ "$(id -u)" -eq 0 ]; then unshare_flags=(-n); else unshare_flags=(-r -n); fi

# run IGNORE_ECHO PING_GROUP_RANGE: the benchmark inside a fresh namespace with those settings.
run() {
  unshare "${unshare_flags[@]}" sh -c '
    ip link set lo up &&
    sysctl -qw net.ipv4.icmp_echo_ignore_all="$1" &&
    sysctl -qw net.ipv4.ping_group_range="$2" &&
    shift 2; exec "$@"' sh "$1" "$2" "$bin" ${3:+"$3"} 127.0.0.1 2>/dev/null
}

echo "== baseline: the window for 10 s without a check"; run 0 "1 0" --idle
echo "== device answers, unprivileged datagram socket"; run 0 "0 2147483647"
echo "== device answers, raw socket";                   run 0 "1 0"
echo "== no device (10 s), unprivileged datagram socket"; run 1 "0 2147483647"
echo "== no device (10 s), raw socket";                   run 1 "1 0"

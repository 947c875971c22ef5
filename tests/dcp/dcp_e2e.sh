#!/usr/bin/env bash
# End to end over a cable of our own: two network namespaces made here and joined by a veth pair, three
# simulated devices on one end, fabrion-cli (through its helper program) on the other. Nothing is sent on
# any other interface. Needs root (ip netns); exits 77 (skipped) without it. When tshark is installed, the
# frames of the whole run are captured and must decode as PROFINET DCP with no malformed frame and no
# expert error.
set -u
bin=${1:?usage: dcp_e2e.sh BIN_DIR}
[ "$(id -u)" -eq 0 ] || { echo "dcp_e2e: needs root for network namespaces; skipped"; exit 77; }
command -v ip >/dev/null || { echo "dcp_e2e: no ip command; skipped"; exit 77; }

tag=$$
nsA=fabdcp-$tag-a
nsB=fabdcp-$tag-b
work=$(mktemp -d)
cleanup() {
  [ -n "${SIM_PID:-}" ] && kill "$SIM_PID" 2>/dev/null
  [ -n "${CAP_PID:-}" ] && kill "$CAP_PID" 2>/dev/null
  ip netns del "$nsA" 2>/dev/null
  ip netns del "$nsB" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

ip netns add "$nsA" && ip netns add "$nsB" || { echo "dcp_e2e: cannot make network namespaces; skipped"; exit 77; }
ip link add "fdA$tag" type veth peer name "fdB$tag" || { echo "dcp_e2e: no veth; skipped"; exit 77; }
ip link set "fdA$tag" netns "$nsA"
ip link set "fdB$tag" netns "$nsB"
ip -n "$nsA" link set "fdA$tag" up
ip -n "$nsB" link set "fdB$tag" up
ifA=fdA$tag

cli() { ip netns exec "$nsA" "$bin/fabrion-cli" dcp "$@"; }
# Waits, up to a deadline, for a line matching $2 in file $1.
wait_for() {
  local deadline=$((SECONDS + 10))
  until grep -q -- "$2" "$1" 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.05
  done
}

gw=02:00:00:00:10:01
plc=02:00:00:00:10:02
stubborn=02:00:00:00:10:03

if command -v tshark >/dev/null; then
  ip netns exec "$nsA" tshark -i "$ifA" -w "$work/dcp.pcapng" >"$work/tshark.log" 2>&1 &
  CAP_PID=$!
  wait_for "$work/tshark.log" "Capturing on" || fail "tshark did not start capturing"
fi

mkfifo "$work/sim.in"
ip netns exec "$nsB" "$bin/dcp-sim" --interface "fdB$tag" \
  --device "$gw,name=gateway-1,ip=10.0.0.5/255.255.255.0/10.0.0.1,vendor=0x0a5c,id=0x01ac,type=GS318-Q552" \
  --device "$plc,name=plc-1,ip=10.0.0.2/255.255.255.0/0.0.0.0,vendor=0x002a,id=0x0101,role=2" \
  --device "$stubborn,refuse=3" <"$work/sim.in" >"$work/sim.out" 2>&1 &
SIM_PID=$!
exec 3>"$work/sim.in"
wait_for "$work/sim.out" "^ready" || { cat "$work/sim.out"; fail "the simulator did not start"; exit 1; }

# Identify lists all three, as a table and as JSON lines.
out=$(cli identify --interface "$ifA" --timeout-ms 400)
[ "$(grep -c '^02:00:00:00:10:0' <<<"$out")" -eq 3 ] || fail "identify did not list three devices: $out"
grep -q "^$gw gateway-1 *10.0.0.5 *255.255.255.0 *10.0.0.1 *0x0a5c *0x01ac *IO device" <<<"$out" ||
  fail "the gateway's line is wrong: $out"
json=$(cli identify --interface "$ifA" --timeout-ms 400 --json)
grep -q "\"mac\":\"$plc\".*" <<<"$json" && grep -q '"role":"IO controller"' <<<"$json" ||
  fail "JSON lines lack the controller: $json"

# A permanent name and a temporary address change what the next identify shows.
cli set-name --interface "$ifA" --mac "$gw" line-2.gw >/dev/null || fail "set-name failed"
cli set-ip --interface "$ifA" --mac "${plc//:/-}" 10.9.0.7 255.255.0.0 10.9.0.1 --temporary >/dev/null ||
  fail "set-ip failed"
out=$(cli identify --interface "$ifA" --timeout-ms 400)
grep -q "^$gw line-2.gw " <<<"$out" || fail "the new name does not show: $out"
grep -q "^$plc plc-1 *10.9.0.7 *255.255.0.0 *10.9.0.1 " <<<"$out" || fail "the new address does not show: $out"

# After a power cycle the permanent name stays, the temporary address is gone.
echo restart >&3
wait_for "$work/sim.out" "^restarted" || fail "the simulator did not restart"
out=$(cli identify --interface "$ifA" --timeout-ms 400)
grep -q "^$gw line-2.gw " <<<"$out" || fail "the permanent name did not survive the restart: $out"
grep -q "^$plc plc-1 *0.0.0.0 *0.0.0.0 *0.0.0.0 " <<<"$out" || fail "the temporary address survived: $out"

# Signal is acknowledged; a refused Set reports the device's error with exit 1; silence is exit 4.
cli signal --interface "$ifA" --mac "$gw" >/dev/null || fail "signal failed"
grep -q "^signal $gw" "$work/sim.out" || fail "the simulator saw no signal"
err=$(cli set-name --interface "$ifA" --mac "$stubborn" spare 2>&1 >/dev/null)
status=$?
[ $status -eq 1 ] && grep -q "suboption not set" <<<"$err" || fail "refused Set gave $status: $err"
cli signal --interface "$ifA" --mac 02:00:00:00:99:99 --timeout-ms 200 2>/dev/null
status=$?
[ $status -eq 4 ] || fail "a silent device gave exit $status, not 4"

# Wrong arguments send nothing and exit 2.
for args in "set-name --interface $ifA --mac $gw Gateway" "set-name --interface $ifA --mac 02:00:00:00:10 gw" \
            "identify --interface no-such-if"; do
  # shellcheck disable=SC2086
  cli $args >/dev/null 2>&1
  status=$?
  [ $status -eq 2 ] || fail "'$args' gave exit $status, not 2"
done
grep -q "Gateway" "$work/sim.out" && fail "a refused name reached the device"

if [ -n "${CAP_PID:-}" ]; then
  sleep 0.3
  kill -INT "$CAP_PID"; wait "$CAP_PID" 2>/dev/null; CAP_PID=
  bad='_ws.malformed || _ws.expert.severity >= "error"'
  tshark -r "$work/dcp.pcapng" -Y pn_dcp >"$work/dcp.txt" 2>"$work/tshark.err" || fail "tshark could not read the capture"
  tshark -r "$work/dcp.pcapng" -Y "$bad" >"$work/bad.txt" 2>"$work/tshark.err" || fail "tshark refused the filter: $(cat "$work/tshark.err")"
  frames=$(wc -l <"$work/dcp.txt")
  malformed=$(wc -l <"$work/bad.txt")
  [ "$frames" -ge 20 ] || fail "tshark decoded only $frames PN-DCP frames"
  [ "$malformed" -eq 0 ] || { tshark -r "$work/dcp.pcapng" -Y "$bad" -V | head -60; fail "tshark found $malformed malformed or erroneous frames"; }
  grep -q "Ident Ok" "$work/dcp.txt" && grep -q "Set Ok" "$work/dcp.txt" || fail "tshark did not see Identify and Set answers: $(head "$work/dcp.txt")"
  [ -n "${KEEP_CAPTURE:-}" ] && cp "$work/dcp.pcapng" "$work/dcp.txt" "$KEEP_CAPTURE"/
  echo "dcp_e2e: tshark decoded $frames PN-DCP frames, none malformed"
else
  echo "dcp_e2e: tshark not installed; the frames were not dissected"
fi

echo quit >&3
exec 3>&-
if [ $failures -eq 0 ]; then echo "dcp_e2e: passed"; else echo "dcp_e2e: $failures failures"; exit 1; fi

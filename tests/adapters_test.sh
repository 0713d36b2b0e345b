#!/usr/bin/env bash
# A technician's laptop with two adapters: "wifi" (10.9.0.2/24, the default
# route) and "lan" (192.168.0.5/24, no route), each a veth to a segment of
# its own. Controllers answer on both segments; on "lan" one has an address
# in none of the laptop's subnets and one uses DHCP. From the laptop, the
# command line and the window's FIND must list every controller, a set to the
# stray controller must be confirmed, each segment must see exactly one
# datagram per search, sent to 255.255.255.255 (a directed broadcast would
# reach the simulator here, but a controller in another subnet drops it), and
# a set request only where its controller answered.
#
# usage: adapters_test.sh [--wine] CLI SIMULATOR [WINDOW_TEST]
#   --wine        CLI and WINDOW_TEST are Windows programs, run under Wine
#   WINDOW_TEST   the main window's test program, whose topology case runs too
set -euo pipefail
laptop_runs=()
if [ "${1:-}" = --wine ]; then
  shift
  # Wine makes its sockets in its server process: one started outside the
  # laptop would send from there, so the laptop's programs start their own.
  laptop_runs=(wine64)
  wineserver -k 2>/dev/null || true
fi
cli="$1"
sim="$2"
window_test="${3:-}"

# shellcheck source=tests/test_hosts.sh
source "$(dirname "$0")/test_hosts.sh"
cleanup() {
  if [ ${#laptop_runs[@]} -gt 0 ]; then
    in_host "$laptop" wineserver -k 2>/dev/null || true
  fi
  kill "${sim_pids[@]}" "${holders[@]}" 2>/dev/null || true
  rm -rf "$logs"
}
trap cleanup EXIT

# A program of the laptop, under Wine with --wine.
on_laptop() {
  in_host "$laptop" "${laptop_runs[@]}" "$@"
}

host
laptop=$new_host
link wifi 10.9.0.2/24 10.9.0.1/24
wifi=$segment_host
link lan 192.168.0.5/24 172.16.0.1/16
lan=$segment_host
in_host "$laptop" ip route add default via 10.9.0.1

start_simulator nsenter -t "$wifi" -n "$sim" --count 2 --mac-prefix 02-CC --ip-base 10.9.0.20 --mask 255.255.255.0 \
  --gateway 10.9.0.1 --verbose --log "$logs/wifi.log" --seconds 100
start_simulator nsenter -t "$lan" -n "$sim" --count 2 --mac-prefix 02-DD --ip-base 172.16.5.200 --mask 255.255.0.0 \
  --gateway 0.0.0.0 --dhcp-every 2 --verbose --log "$logs/lan.log" --seconds 100

# Each segment heard `requests` datagrams, every one sent to 255.255.255.255.
heard() { # log requests
  local all limited
  all=$(grep -c '^received' "$logs/$1.log" || true)
  limited=$(grep -c '^received 64 bytes from [0-9.]*:50002 to 255\.255\.255\.255:' "$logs/$1.log" || true)
  echo "$1 segment: $all datagrams, $limited to 255.255.255.255 from port 50002 (expected $2)"
  [ "$all" -eq "$2" ]
  [ "$limited" -eq "$2" ]
}

found=$(on_laptop "$cli" find --wait 300 --format csv)
echo "$found"
rows=$(printf '%s\n' "$found" | tail -n +2 | wc -l)
echo "listed: $rows of 4"
[ "$rows" -eq 4 ]
printf '%s\n' "$found" | grep -q ',02-CC-00-00-00-01,10.9.0.20,'
printf '%s\n' "$found" | grep -q ',02-DD-00-00-00-01,172.16.5.200,'
printf '%s\n' "$found" | grep -q ',02-DD-00-00-00-02,.*,Yes,'
heard wifi 1
heard lan 1

# A search, then the set request, only where the controller answered (the
# lan adapter): confirmed, or set exits non-zero.
on_laptop "$cli" set --wait 300 02-DD-00-00-00-01 --ip 172.16.5.210 --mask 255.255.0.0 --gateway 0.0.0.0
heard wifi 2
heard lan 3

if [ -n "$window_test" ]; then
  QT_QPA_PLATFORM=offscreen on_laptop "$window_test" --gtest_also_run_disabled_tests \
    --gtest_filter='MainWindow.DISABLED_FindListsTheControllersBehindEveryAdapter'
  # The window's search, and the search of the apply --dry-run that reads its
  # copy back.
  heard wifi 4
  heard lan 5
fi

# With no controller answering, find names the adapters it asked.
kill "${sim_pids[@]}"
wait "${sim_pids[@]}" 2>/dev/null || true
sim_pids=()
errors=$(on_laptop "$cli" find --wait 300 2>&1 >/dev/null)
echo "$errors"
printf '%s\n' "$errors" | grep -qx 'tessaro2-cli:   tsrwifi 10.9.0.2/24'
printf '%s\n' "$errors" | grep -qx 'tessaro2-cli:   tsrlan 192.168.0.5/24'

# One LAN through two adapters (Wi-Fi and a cable into the same office): the
# segment's two ports are bridged, the laptop has 192.168.0.5 and .6. Each
# controller answers each adapter's request, and a broadcast reply is heard on
# both adapters: still one row per controller, heard through both, and one
# set request, through one adapter: either reaches the controller.
in_host "$laptop" ip route del default
in_host "$laptop" ip link del tsrwifi
in_host "$laptop" ip link del tsrlan
host
office=$new_host
for port in a b; do
  ip link add "tsr$port" type veth peer name "tsr${port}seg"
  ip link set "tsr$port" netns "$laptop"
  ip link set "tsr${port}seg" netns "$office"
  in_host "$office" ip link set "tsr${port}seg" up
  in_host "$laptop" ip link set "tsr$port" up
done
in_host "$laptop" ip addr add 192.168.0.5/24 dev tsra
in_host "$laptop" ip addr add 192.168.0.6/24 dev tsrb
in_host "$office" ip link add tsrbr type bridge
in_host "$office" ip link set tsraseg master tsrbr
in_host "$office" ip link set tsrbseg master tsrbr
in_host "$office" ip link set tsrbr up
in_host "$office" ip addr add 192.168.0.2/24 dev tsrbr
in_host "$office" ip route add 255.255.255.255 dev tsrbr

for reply in broadcast unicast; do
  : >"$logs/office.log"
  start_simulator nsenter -t "$office" -n "$sim" --count 3 --mac-prefix 02-EE --ip-base 192.168.0.20 \
    --reply "$reply" --verbose --log "$logs/office.log" --seconds 60
  found=$(on_laptop "$cli" find --wait 300 --format csv)
  echo "$found"
  rows=$(printf '%s\n' "$found" | tail -n +2 | wc -l)
  echo "one LAN through two adapters, $reply replies: listed $rows of 3"
  [ "$rows" -eq 3 ]
  if [ "$reply" = broadcast ]; then
    # Each row names both adapters; the list reads back, and compares equal
    # with one saved without them.
    lines=$(printf '%s\n' "$found" | tr -d '\r')
    printf '%s\n' "$lines" | head -n 1 | grep -q ',Adapter$'
    printf '%s\n' "$lines" | grep -q ',02-EE-00-00-00-01,.*,"tsra 192.168.0.5/24, tsrb 192.168.0.6/24"$'
    printf '%s\n' "$lines" >"$logs/office.csv"
    printf '%s\n' "$lines" | sed 's/,Adapter$//; s/,"tsra[^"]*"$//' >"$logs/office-plain.csv"
    status=0
    on_laptop "$cli" diff "$logs/office.csv" "$logs/office-plain.csv" || status=$?
    echo "the list with its adapters against the one without: diff exit $status (expected 0)"
    [ "$status" -eq 0 ]
  fi
  # One set request, from the command line and from the window alike, and
  # it is confirmed.
  office_sets() {
    grep -c '^received 64 bytes .* set request' "$logs/office.log" || true
  }
  # Confirmed by its reply, whichever adapter the laptop's ARP answers drew
  # it to: not settled by a search after no reply.
  status=0
  err=$(on_laptop "$cli" set --wait 300 02-EE-00-00-00-01 --pjlink 192.168.0.150 2>&1 >/dev/null) || status=$?
  printf '%s\n' "$err"
  echo "set through two adapters into one LAN: exit $status (expected 0)"
  [ "$status" -eq 0 ]
  if printf '%s\n' "$err" | grep -q 'no reply'; then
    echo "the set was not confirmed by its reply" >&2
    exit 1
  fi
  echo "set requests the office heard from the command line: $(office_sets) (expected 1)"
  [ "$(office_sets)" -eq 1 ]
  if [ "$reply" = broadcast ] && [ -n "$window_test" ]; then
    QT_QPA_PLATFORM=offscreen on_laptop "$window_test" --gtest_also_run_disabled_tests \
      --gtest_filter='MainWindow.DISABLED_FindListsEachControllerOnceThroughTwoAdaptersIntoOneLan'
    echo "set requests the office heard from the window: $(($(office_sets) - 1)) (expected 1)"
    [ "$(office_sets)" -eq 2 ]
  fi
  kill "${sim_pids[@]}"
  wait "${sim_pids[@]}" 2>/dev/null || true
  sim_pids=()
done

# Two rooms with one address plan, each behind an adapter of its own: room A
# has 192.168.0.20 and .21, room B .20 to .22. The rooms' controllers do not
# clash with each other; a set in room A to the address only room B uses is
# confirmed and never reaches room B; and a MAC that a device in each room
# answers for is refused (a set request would reach both).
in_host "$laptop" ip link del tsra
in_host "$laptop" ip link del tsrb
: >"$logs/roomA.log"
: >"$logs/roomB.log"
link ra 192.168.0.5/24 192.168.0.2/24
roomA=$segment_host
link rb 192.168.0.6/24 192.168.0.2/24
roomB=$segment_host
start_simulator nsenter -t "$roomA" -n "$sim" --count 2 --mac-prefix 02-AA --ip-base 192.168.0.20 --verbose \
  --log "$logs/roomA.log" --seconds 100
start_simulator nsenter -t "$roomB" -n "$sim" --count 3 --mac-prefix 02-BB --ip-base 192.168.0.20 --verbose \
  --log "$logs/roomB.log" --seconds 100
# Set requests a room heard for a controller.
sets_for() { # room mac expected
  local sets
  sets=$(grep -c "set request for $2" "$logs/$1.log" || true)
  echo "set requests $1 heard for $2: $sets (expected $3)"
  [ "$sets" -eq "$3" ]
}
status=0
on_laptop "$cli" check --wait 300 || status=$?
echo "check across two rooms with one address plan: exit $status (expected 0)"
[ "$status" -eq 0 ]
on_laptop "$cli" set --wait 300 02-AA-00-00-00-01 --ip 192.168.0.22 --mask 255.255.255.0 --gateway 192.168.0.1
sets_for roomB 02-AA-00-00-00-01 0
sets_for roomA 02-AA-00-00-00-01 1
# Every address of this PC is refused, not only the one of the adapter that
# reaches the controller: room B's adapter, and a second address of room A's.
in_host "$laptop" ip addr add 192.168.0.9/24 dev tsrra
for own in 192.168.0.5 192.168.0.6 192.168.0.9; do
  refused "set to the laptop's own address $own" "is the address of this PC's network adapter" \
    "$cli" set --wait 300 02-AA-00-00-00-02 --ip "$own" --mask 255.255.255.0 --gateway 192.168.0.1
done
sets_for roomA 02-AA-00-00-00-02 0
# A printer in room A: a host that is no controller answers ARP for
# 192.168.0.77. set and apply refuse it, naming the host, until told to go
# on; room B, which also uses the plan's addresses, is never asked.
in_host "$roomA" ip addr add 192.168.0.77/24 dev tsrraseg
in_host "$roomA" ip addr add 192.168.0.78/24 dev tsrraseg # for the window
printer=$(in_host "$roomA" ip -o link show tsrraseg | sed -n 's/.*link\/ether \([0-9a-f:]*\).*/\1/p' | tr 'a-f:' 'A-F-')
refused "set to the printer's address" "192.168.0.77: another host answers for it on tsrra 192.168.0.5/24 (MAC $printer)" \
  "$cli" set --wait 300 02-AA-00-00-00-02 --ip 192.168.0.77 --mask 255.255.255.0 --gateway 192.168.0.1
printf 'mac,ip\n02-AA-00-00-00-01,192.168.0.23\n02-AA-00-00-00-02,192.168.0.77\n' >"$logs/plan.csv"
# Each probe counts only an answer given after it began: the laptop forgets
# the last one's, as it would in a while.
in_host "$laptop" ip neigh flush dev tsrra
refused "apply of a plan with the printer's address" "plan.csv:3: ip 192.168.0.77: another host answers for it" \
  "$cli" apply --wait 300 "$logs/plan.csv"
in_host "$laptop" ip neigh flush dev tsrra
refused "apply --dry-run of it" "plan.csv:3: ip 192.168.0.77: another host answers for it" \
  "$cli" apply --wait 300 --dry-run "$logs/plan.csv"
sets_for roomA 02-AA-00-00-00-02 0
sets_for roomA 02-AA-00-00-00-01 1
# A free address goes; the printer's only when told.
on_laptop "$cli" set --wait 300 02-AA-00-00-00-02 --ip 192.168.0.60 --mask 255.255.255.0 --gateway 192.168.0.1
sets_for roomA 02-AA-00-00-00-02 1
on_laptop "$cli" set --wait 300 02-AA-00-00-00-02 --ip 192.168.0.77 --mask 255.255.255.0 --gateway 192.168.0.1 --ignore-arp
sets_for roomA 02-AA-00-00-00-02 2
if [ -n "$window_test" ]; then
  QT_QPA_PLATFORM=offscreen on_laptop "$window_test" --gtest_also_run_disabled_tests \
    --gtest_filter='MainWindow.DISABLED_AChangeReachesOnlyItsRoomAndAHeldAddressIsAskedAbout'
  sets_for roomA 02-AA-00-00-00-01 2
  sets_for roomB 02-AA-00-00-00-01 0
  sets_for roomA 02-AA-00-00-00-02 2
fi
kill "${sim_pids[@]}"
wait "${sim_pids[@]}" 2>/dev/null || true
sim_pids=()

# A device in each room answers for 02-AA-00-00-00-01: the twin rule refuses a
# set of it, whatever room it is meant for.
start_simulator nsenter -t "$roomA" -n "$sim" --count 1 --mac-prefix 02-AA --ip-base 192.168.0.20 --info "Room A" \
  --seconds 30
start_simulator nsenter -t "$roomB" -n "$sim" --count 1 --mac-prefix 02-AA --ip-base 192.168.0.20 --info "Room B" \
  --seconds 30
status=0
on_laptop "$cli" set --wait 300 02-AA-00-00-00-01 --pjlink 192.168.0.150 || status=$?
echo "set of a MAC two rooms answer for: exit $status (expected 2)"
[ "$status" -eq 2 ]

# A room of 12 controllers (10.20.0.10 to .21) where the window readdresses
# ten of them from 10.20.0.20, in the order the list shows: .20 and .21 are
# held by the two left alone, .23 by a host that is no controller, .25 is the
# laptop's own; the others go in order, one set request each.
if [ -n "$window_test" ]; then
  kill "${sim_pids[@]}" 2>/dev/null || true
  wait "${sim_pids[@]}" 2>/dev/null || true
  sim_pids=()
  : >"$logs/roomC.log"
  link rc 10.20.0.25/24 10.20.0.2/24
  roomC=$segment_host
  in_host "$roomC" ip addr add 10.20.0.23/24 dev tsrrcseg
  start_simulator nsenter -t "$roomC" -n "$sim" --count 12 --mac-prefix 02-C0 --ip-base 10.20.0.10 \
    --gateway 10.20.0.1 --pjlink-base 10.20.0.100 --verbose --log "$logs/roomC.log" --seconds 100
  QT_QPA_PLATFORM=offscreen on_laptop "$window_test" --gtest_also_run_disabled_tests \
    --gtest_filter='MainWindow.DISABLED_ARoomIsReaddressedInTheListsOrderPastEveryAddressTaken'
  for n in 01 02 03 04 05 06 07 08 09 0A; do
    sets_for roomC "02-C0-00-00-00-$n" 1
  done
  sets_for roomC 02-C0-00-00-00-0B 0
  sets_for roomC 02-C0-00-00-00-0C 0
fi

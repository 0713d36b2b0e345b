#!/usr/bin/env bash
# tessaro2-cli find --all-interfaces with two adapters on different subnets:
# two child namespaces, each joined to this one by a veth pair ("tsr*"
# links) and holding simulated controllers that answer the directed
# broadcast of their subnet.
set -euo pipefail
cli="$1"
sim="$2"

if [ -n "$(ip route show default)" ] || ip -o link | grep -vqE '^[0-9]+: (lo|tsr[^:]*)[:@]'; then
  echo "refusing to run outside a private network namespace" >&2
  exit 1
fi

# shellcheck source=scripts/simulator.sh
source "$(dirname "$0")/../scripts/simulator.sh"
pids=()
cleanup() {
  kill "${pids[@]}" "${sim_pids[@]}" 2>/dev/null || true
  ip link del tsra0 2>/dev/null || true
  ip link del tsrb0 2>/dev/null || true
}
trap cleanup EXIT

# One "host" per subnet: a namespace kept alive by a sleeping process.
adapter() { # name subnet mac-prefix
  unshare -n sleep 30 &
  local holder=$!
  pids+=("$holder")
  # Until unshare has moved it into its own namespace (a few ms; 5 s at most).
  local ours tries=0
  ours=$(readlink /proc/self/ns/net)
  while [ "$(readlink "/proc/$holder/ns/net")" = "$ours" ]; do
    tries=$((tries + 1))
    [ "$tries" -lt 500 ] || return 1
    sleep 0.01
  done
  ip link add "tsr${1}0" type veth peer name "tsr${1}1"
  ip link set "tsr${1}1" netns "$holder"
  ip addr add "$2.1/24" dev "tsr${1}0"
  ip link set "tsr${1}0" up
  nsenter -t "$holder" -n ip link set lo up
  nsenter -t "$holder" -n ip addr add "$2.2/24" dev "tsr${1}1"
  nsenter -t "$holder" -n ip link set "tsr${1}1" up
  start_simulator nsenter -t "$holder" -n "$sim" --count 2 --mac-prefix "$3" --ip-base "$2.10" --reply unicast \
    --seconds 20
}
adapter a 10.61.0 02-AA
adapter b 10.62.0 02-BB

plain=$("$cli" find --format csv | tail -n +2 | wc -l)
all=$("$cli" find --format csv --all-interfaces)
echo "$all"
found=$(printf '%s\n' "$all" | tail -n +2 | wc -l)
echo "limited broadcast only: $plain controllers; with --all-interfaces: $found"
[ "$plain" -eq 0 ]
[ "$found" -eq 4 ]
printf '%s\n' "$all" | grep -q ',02-AA-00-00-00-01,10.61.0.10,'
printf '%s\n' "$all" | grep -q ',02-BB-00-00-00-02,10.62.0.11,'

# shellcheck shell=bash
# Sourced by the tests that build hosts and segments inside the private
# network namespace: "hosts" are network namespaces kept alive by a sleeping
# process, joined by veth links whose names start with "tsr". The sourcing
# script sets `laptop` (the host the programs run on) before it calls link,
# defines on_laptop, and kills "${holders[@]}" and removes "$logs" on exit.
# shellcheck disable=SC2034,SC2154 # variables shared with the sourcing script

if [ -n "$(ip route show default)" ] || ip -o link | grep -vqE '^[0-9]+: (lo|tsr[^:]*)[:@]'; then
  echo "refusing to run outside a private network namespace" >&2
  exit 1
fi

# shellcheck source=scripts/simulator.sh
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/simulator.sh"
logs=$(mktemp -d)
holders=()

# A "host": a network namespace kept alive by a sleeping process, in new_host.
host() {
  unshare -n sleep 120 >/dev/null &
  local holder=$!
  holders+=("$holder")
  local ours tries=0
  ours=$(readlink /proc/self/ns/net)
  # Until unshare has moved it into its own namespace (a few ms; 5 s at most).
  while [ "$(readlink "/proc/$holder/ns/net")" = "$ours" ]; do
    tries=$((tries + 1))
    [ "$tries" -lt 500 ] || return 1
    sleep 0.01
  done
  nsenter -t "$holder" -n ip link set lo up
  new_host=$holder
}
in_host() { # holder command...
  local holder="$1"
  shift
  nsenter -t "$holder" -n "$@"
}

# link NAME LAPTOP_ADDRESS SEGMENT_ADDRESS: a segment joined to the laptop,
# in segment_host.
link() {
  host
  local segment=$new_host
  ip link add "tsr$1" type veth peer name "tsr$1seg"
  ip link set "tsr$1" netns "$laptop"
  ip link set "tsr$1seg" netns "$segment"
  in_host "$laptop" ip addr add "$2" dev "tsr$1"
  in_host "$laptop" ip link set "tsr$1" up
  in_host "$segment" ip addr add "$3" dev "tsr$1seg"
  in_host "$segment" ip link set "tsr$1seg" up
  # The controllers answer with a limited broadcast, out of their one port.
  in_host "$segment" ip route add 255.255.255.255 dev "tsr$1seg"
  segment_host=$segment
}

# A refused change: its exit code, a line of its message, nothing sent.
refused() { # what expected-line command...
  local what=$1 line=$2 status=0 err
  shift 2
  err=$(on_laptop "$@" 2>&1 >/dev/null) || status=$?
  printf '%s\n' "$err"
  echo "$what: exit $status (expected 2)"
  [ "$status" -eq 2 ]
  printf '%s\n' "$err" | grep -qF -- "$line"
}

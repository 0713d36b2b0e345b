#!/usr/bin/env bash
# The segment probe of a laptop on one segment of 400 controllers
# (10.20.0.0/16): a plan that readdresses all of them is asked about at once,
# and a printer that holds the last new address is found within the wait; an
# entry of a host that left (stale) is never taken for an answer, nor for
# free; only the adapter that reaches the controller is asked; a found
# controller's answer is no other host's; a router that answers for every
# address (proxy ARP) is named once.
#
# usage: probe_test.sh CLI SIMULATOR
set -euo pipefail
cli="$1"
sim="$2"

# shellcheck source=tests/test_hosts.sh
source "$(dirname "$0")/test_hosts.sh"
cleanup() {
  kill "${sim_pids[@]}" "${holders[@]}" 2>/dev/null || true
  rm -rf "$logs"
}
trap cleanup EXIT
on_laptop() {
  in_host "$laptop" "$@"
}

host
laptop=$new_host
link rc 10.20.0.5/16 10.20.0.2/16
segment=$segment_host
start_simulator nsenter -t "$segment" -n "$sim" --count 400 --mac-prefix 02-AB --ip-base 10.20.1.1 \
  --mask 255.255.0.0 --gateway 0.0.0.0 --seconds 100

# Row n moves controller n to 10.20.8.0 + n: the last is 10.20.9.144.
{
  echo mac,ip
  for n in $(seq 1 400); do
    printf '02-AB-00-00-%02X-%02X,10.20.%d.%d\n' $((n / 256)) $((n % 256)) $((8 + n / 256)) $((n % 256))
  done
} >"$logs/plan.csv"

in_host "$segment" ip addr add 10.20.9.144/16 dev tsrrcseg
started=$(date +%s%N)
refused "a plan whose last address a printer holds" "plan.csv:401: ip 10.20.9.144: another host answers for it" \
  "$cli" apply --wait 300 --dry-run "$logs/plan.csv"
echo "apply --dry-run of 400 rows took $((($(date +%s%N) - started) / 1000000)) ms"
in_host "$segment" ip addr del 10.20.9.144/16 dev tsrrcseg

# A host that left a while ago: its entry is stale, and no answer comes now.
in_host "$laptop" ip neigh replace 10.20.7.7 lladdr 02:00:00:00:07:07 dev tsrrc nud stale
refused "an address only a stale entry knows" \
  "--ip 10.20.7.7: whether another host holds it could not be checked: this PC knows only an older answer, from MAC 02-00-00-00-07-07" \
  "$cli" set --wait 300 02-AB-00-00-00-01 --ip 10.20.7.7

# The segment probe asks where the controller is. A second adapter into
# another room with the same address plan and one controller: it may take
# 10.20.7.50, which a host in the first room holds (and the laptop knows
# there). And the segment's own host answering with a found controller's MAC
# (an old entry of a controller that moved) is no other host.
link rd 10.20.0.6/16 10.20.0.2/16
other_room=$segment_host
start_simulator nsenter -t "$other_room" -n "$sim" --count 1 --mac-prefix 02-AC --ip-base 10.20.1.1 \
  --mask 255.255.0.0 --gateway 0.0.0.0 --seconds 60
in_host "$segment" ip addr add 10.20.7.50/16 dev tsrrcseg
in_host "$laptop" ip neigh replace 10.20.7.50 lladdr 02:00:00:00:07:50 dev tsrrc nud reachable
on_laptop "$cli" set --wait 300 02-AC-00-00-00-01 --ip 10.20.7.50
in_host "$segment" ip addr del 10.20.7.50/16 dev tsrrcseg
in_host "$laptop" ip link del tsrrd
in_host "$segment" ip link set tsrrcseg address 02:ab:00:00:00:04
in_host "$segment" ip addr add 10.20.7.60/16 dev tsrrcseg
on_laptop "$cli" set --wait 300 02-AB-00-00-00-05 --ip 10.20.7.60
in_host "$segment" ip addr del 10.20.7.60/16 dev tsrrcseg
in_host "$segment" ip link set tsrrcseg address 02:00:00:00:0e:0e

# A router with proxy ARP answers at once for every address it can route
# elsewhere: one line says so, not 400.
in_host "$laptop" ip neigh flush dev tsrrc
in_host "$segment" sysctl -qw net.ipv4.ip_forward=1 net.ipv4.conf.tsrrcseg.proxy_arp=1 \
  net.ipv4.neigh.tsrrcseg.proxy_delay=0
in_host "$segment" ip route add 10.20.8.0/22 dev lo
status=0
err=$(on_laptop "$cli" apply --wait 300 --dry-run "$logs/plan.csv" 2>&1 >/dev/null) || status=$?
printf '%s\n' "$err"
echo "a plan behind a proxy-ARP router: exit $status (expected 2)"
[ "$status" -eq 2 ]
printf '%s\n' "$err" | grep -qF "answers for every address asked (400 of them): a router with proxy ARP?"
[ "$(printf '%s\n' "$err" | grep -c 'answers for')" -eq 1 ]

#!/usr/bin/env bash
# What asking the segment for a new IP address adds to a change, as rows of
# the benchmark table (min / median / max over RUNS runs): apply --dry-run of
# a plan that gives 1, 150 and 1000 controllers a new, free static address
# (each asked for by ARP, all at once, with nobody answering: the longest
# wait), and the same with the last new address held by a host (the answer
# that comes last), against the same plan changing the projector's address
# only (nothing to ask). A laptop with one adapter into a segment of 1000
# simulated controllers, made of network namespaces inside the private one;
# everything stops by itself.
# usage: bench/segment_probe.sh BIN_DIR [RUNS]
set -euo pipefail
bin="$1"
runs="${2:-5}"
# shellcheck source=scripts/simulator.sh
source "$(dirname "$0")/../scripts/simulator.sh"
scratch=$(mktemp -d)
holders=()
trap 'kill "${sim_pids[@]}" "${holders[@]}" 2>/dev/null || true; rm -rf "$scratch"' EXIT

# A network namespace kept by a sleeping process.
host() {
  unshare -n sleep $((runs * 20 + 30)) >/dev/null &
  holders+=($!)
  local ours
  ours=$(readlink /proc/self/ns/net)
  for _ in $(seq 500); do
    [ "$(readlink "/proc/${holders[-1]}/ns/net")" != "$ours" ] && break
    sleep 0.01
  done
  nsenter -t "${holders[-1]}" -n ip link set lo up
}
host
laptop=${holders[-1]}
host
segment=${holders[-1]}
ip link add tsrbench type veth peer name tsrbenchseg
ip link set tsrbench netns "$laptop"
ip link set tsrbenchseg netns "$segment"
nsenter -t "$laptop" -n ip addr add 10.1.0.5/16 dev tsrbench
nsenter -t "$laptop" -n ip link set tsrbench up
nsenter -t "$segment" -n ip addr add 10.1.0.2/16 dev tsrbenchseg
nsenter -t "$segment" -n ip link set tsrbenchseg up
nsenter -t "$segment" -n ip route add 255.255.255.255 dev tsrbenchseg
start_simulator nsenter -t "$segment" -n "$bin/zq-dc810-sim" --count 1000 --mac-prefix 02-BE --ip-base 10.1.0.20 \
  --mask 255.255.0.0 --gateway 0.0.0.0 --seconds $((runs * 20 + 20))

# plan FILE ROWS COLUMN: each controller to a new address in that column.
plan() {
  {
    echo "mac,$3"
    for ((i = 1; i <= $2; i++)); do
      printf '02-BE-00-00-%02X-%02X,10.1.%d.%d\n' $((i / 256)) $((i % 256)) $((8 + i / 256)) $((i % 256))
    done
  } >"$1"
}
# shellcheck source=bench/table.sh
source "$(dirname "$0")/table.sh"
# apply --dry-run of each plan, less the projector plan's time, once a run.
probe_times() { # rows
  added=()
  for ((run = 0; run < runs; run++)); do
    times=()
    for kind in ip pjlink; do
      start=$(date +%s%N)
      nsenter -t "$laptop" -n "$bin/tessaro2-cli" apply --dry-run --wait 300 "$scratch/$kind.csv" >/dev/null 2>&1 || true
      end=$(date +%s%N)
      times+=("$(((end - start) / 1000000))")
    done
    added+=("$((times[0] - times[1]))")
    # Each probe asks anew: what the last one learnt is forgotten.
    nsenter -t "$laptop" -n ip neigh flush dev tsrbench
  done
}
for rows in 1 150 1000; do
  plan "$scratch/ip.csv" "$rows" ip
  plan "$scratch/pjlink.csv" "$rows" pjlink
  probe_times "$rows"
  row "time a segment probe adds to apply --dry-run of $rows new address(es), nobody answering" ms \
    "at most 300 ms added" "${added[@]}"
  if [ "$rows" -gt 1 ]; then
    last=$(tail -n 1 "$scratch/ip.csv" | cut -d, -f2)
    nsenter -t "$segment" -n ip addr add "$last/16" dev tsrbenchseg
    probe_times "$rows"
    nsenter -t "$segment" -n ip addr del "$last/16" dev tsrbenchseg
    row "time a segment probe adds to apply --dry-run of $rows new address(es), the last one held by a host" ms \
      "at most 300 ms added" "${added[@]}"
  fi
done

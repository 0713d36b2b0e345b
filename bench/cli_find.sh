#!/usr/bin/env bash
# tessaro2-cli find against simulated controllers, as rows of the benchmark
# table (min / median / max over RUNS runs):
#   - --rounds 3 against 200 controllers whose replies spread over 0..300 ms:
#     wall time per run and controllers listed;
#   - one search of 1000 controllers that all answer at once (one burst):
#     controllers listed;
#   - under a flood of search replies from ever new MACs: the wall time of
#     find --wait 1000, and the peak memory of find --wait 6000 under a 6 s
#     flood, with the controllers it kept.
# Runs only inside a private network namespace; the simulator stops by itself.
# usage: bench/cli_find.sh BIN_DIR [RUNS]
set -euo pipefail
bin="$1"
runs="${2:-5}"
# shellcheck source=scripts/simulator.sh
source "$(dirname "$0")/../scripts/simulator.sh"
scratch=$(mktemp -d)
trap 'kill "${sim_pids[@]}" 2>/dev/null || true; rm -rf "$scratch"' EXIT

# shellcheck source=bench/table.sh
source "$(dirname "$0")/table.sh"
stop_simulators() {
  kill "${sim_pids[@]}" 2>/dev/null || true
  wait "${sim_pids[@]}" 2>/dev/null || true
  sim_pids=()
}

start_simulator "$bin/zq-dc810-sim" --count 200 --jitter-ms 300 --seconds $((runs * 6 + 10))
times=()
counts=()
for ((run = 0; run < runs; run++)); do
  start=$(date +%s%N)
  rows=$("$bin/tessaro2-cli" find --rounds 3 --format csv | tail -n +2 | wc -l)
  end=$(date +%s%N)
  times+=("$(((end - start) / 1000000))")
  counts+=("$rows")
done
stop_simulators
row "find --rounds 3, 200 controllers, wall time" ms "about 3 s (3 reply windows)" "${times[@]}"
row "find --rounds 3, 200 controllers, listed" "" "200" "${counts[@]}"

start_simulator "$bin/zq-dc810-sim" --count 1000 --seconds $((runs * 3 + 10))
counts=()
for ((run = 0; run < runs; run++)); do
  counts+=("$("$bin/tessaro2-cli" find --format csv | tail -n +2 | wc -l)")
done
stop_simulators
row "find, 1000 controllers in one burst, listed" "" "1000" "${counts[@]}"

# A hostile host: search replies from new MACs as fast as the sender can. The
# wall time of find --wait 1000 includes the program's start and the writing
# of the 65536 rows it kept; the same command on a quiet network is the
# reference.
quiet=()
times=()
peaks=()
kept=()
for ((run = 0; run < runs; run++)); do
  start=$(date +%s%N)
  "$bin/tessaro2-cli" find --wait 1000 --format csv >/dev/null 2>&1 || true
  end=$(date +%s%N)
  quiet+=("$(((end - start) / 1000000))")

  "$bin/udp-flood" --new-macs --count 100000000 --seconds 2 >/dev/null &
  flood=$!
  start=$(date +%s%N)
  "$bin/tessaro2-cli" find --wait 1000 --format csv >/dev/null 2>&1 || true
  end=$(date +%s%N)
  wait "$flood"
  times+=("$(((end - start) / 1000000))")

  "$bin/udp-flood" --new-macs --count 100000000 --seconds 6 >/dev/null &
  flood=$!
  # GNU time's %M: the peak resident set in kB.
  # Exit 9: it kept 65536 and counted the rest.
  rows=$( (/usr/bin/time -o "$scratch/peak" -f %M "$bin/tessaro2-cli" find --wait 6000 --format csv 2>/dev/null ||
    true) | tail -n +2 | wc -l)
  wait "$flood"
  peaks+=("$(($(tail -n 1 "$scratch/peak") / 1024))")
  kept+=("$rows")
done
row "find --wait 1000, quiet network, wall time" ms "" "${quiet[@]}"
row "find --wait 1000 during a flood of new MACs, wall time" ms "the quiet figure + writing 65536 rows" "${times[@]}"
row "find --wait 6000 during a 6 s flood of new MACs, peak RSS" MB "under 100 MB" "${peaks[@]}"
row "find --wait 6000 during a 6 s flood of new MACs, kept" "" "65536 at most" "${kept[@]}"

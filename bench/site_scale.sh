#!/usr/bin/env bash
# The command line against a site of 65,536 forged controllers (search replies
# from ever new MACs that all hold one address as IP and as projector), as
# rows of the benchmark table (min / median / max over RUNS runs):
#   - check: the time after its 3 s reply window, and its peak memory;
#   - apply --dry-run of a 17,000-row plan that gives each of the first
#     17,000 of them an address of its own: the time after the window.
# Runs only inside a private network namespace; every flood stops by itself.
# usage: bench/site_scale.sh BIN_DIR [RUNS]
set -euo pipefail
bin="$1"
runs="${2:-5}"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# shellcheck source=bench/table.sh
source "$(dirname "$0")/table.sh"

# The flood's MACs are 0E-F1 and a count in four bytes, from 0; a plan row
# is short enough for 17,000 of them to stay under a plan's 1 MiB.
{
  echo "mac,ip,mask,gateway,pjlink"
  for ((k = 0; k < 17000; k++)); do
    printf '0EF10000%02X%02X,10.%d.%d.1,255.0.0.0,0.0.0.0,0.0.0.0\n' $((k >> 8)) $((k & 255)) $((k >> 8)) $((k & 255))
  done
} >"$scratch/plan.csv"

# The flood starts once the command listens, and its 65,536 MACs answer again
# and again, so that the command hears every one of them, and no more.
flood() {
  sleep 0.3
  "$bin/udp-flood" --new-macs --macs 65536 --projector-at-ip --count 100000000 --seconds 2.6 >/dev/null
}

wait_ms=3000
checks=()
peaks=()
lines=()
checked=()
applies=()
for ((run = 0; run < runs; run++)); do
  flood &
  flood=$!
  # GNU time: the wall time in seconds and the peak resident set in kB.
  # Exit 6: findings.
  /usr/bin/time -o "$scratch/time" -f "%e %M" "$bin/tessaro2-cli" check --wait "$wait_ms" >"$scratch/check.out" \
    2>"$scratch/check.err" || true
  wait "$flood"
  # A non-zero exit adds a line before the figures.
  read -r elapsed peak < <(tail -n 1 "$scratch/time")
  checks+=("$(awk -v e="$elapsed" -v w="$wait_ms" 'BEGIN { printf "%d", e * 1000 - w }')")
  peaks+=("$((peak / 1024))")
  lines+=("$(wc -l <"$scratch/check.out")")
  checked+=("$(sed -n 's/^tessaro2-cli: checked \([0-9]*\) controllers$/\1/p' "$scratch/check.err")")

  flood &
  flood=$!
  /usr/bin/time -o "$scratch/time" -f "%e" "$bin/tessaro2-cli" apply --dry-run --wait "$wait_ms" \
    "$scratch/plan.csv" >/dev/null 2>&1 || true
  wait "$flood"
  applies+=("$(awk -v e="$(tail -n 1 "$scratch/time")" -v w="$wait_ms" 'BEGIN { printf "%d", e * 1000 - w }')")
done
row "check of 65,536 forged controllers sharing one address, after the window" ms "under 2000 ms" "${checks[@]}"
row "check of 65,536 forged controllers sharing one address, peak RSS" MB "under 100 MB" "${peaks[@]}"
row "check of 65,536 forged controllers sharing one address, checked" "" "65536" "${checked[@]}"
row "check of 65,536 forged controllers sharing one address, lines printed" "" "3 (one per finding)" "${lines[@]}"
row "apply --dry-run, 17,000-row plan against 65,536 controllers, after the window" ms "under 1000 ms" \
  "${applies[@]}"

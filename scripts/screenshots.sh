#!/usr/bin/env bash
# Renders the README's pictures under Xvfb, against simulated controllers in a
# private network namespace.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
# shellcheck disable=SC2016 # the script runs in the inner shell
exec scripts/in-private-net.sh bash -c '
  set -euo pipefail
  source scripts/simulator.sh
  trap "kill \${sim_pids[*]} 2>/dev/null" EXIT INT TERM
  start_simulator build/bin/zq-dc810-sim --count 6 --dhcp-every 3 --info "Hall A" --seconds 30
  xvfb-run -a -s "-screen 0 1280x800x24" build/bin/tessaro2-screenshots docs
'

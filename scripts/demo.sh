#!/usr/bin/env bash
# Installs what the programs need, builds them (no tests), and starts
# Tessaro2 on this display against simulated controllers in a private network
# namespace; nothing reaches the real network. The simulator ends when the
# window closes. Arguments go to Tessaro2 (--language ja|en).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/need-display.sh
need_display demo.sh "bash scripts/cli-session.sh offers the command line against simulated controllers"
echo "== Installing what is missing of: the compiler, CMake, Qt 6, the fonts, iproute2 (apt-get)"
scripts/setup.sh demo
scripts/build-programs.sh
echo "== Starting ${TESSARO_DEMO_CONTROLLERS:-8} simulated controllers and Tessaro2 in a private network"
count="${TESSARO_DEMO_CONTROLLERS:-8}"
# shellcheck disable=SC2016 # the script runs in the inner shell
exec scripts/in-private-net.sh bash -c '
  set -euo pipefail
  source scripts/simulator.sh
  trap "kill \${sim_pids[*]} 2>/dev/null" EXIT INT TERM
  # Bounded like every sender: an hour at most, or until the window closes.
  start_simulator build-run/bin/zq-dc810-sim --count "$1" --dhcp-every 3 --info "Demo room" --jitter-ms 400 \
    --seconds 3600
  build-run/bin/Tessaro2 "${@:2}"
' demo "$count" "$@"

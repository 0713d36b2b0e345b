#!/usr/bin/env bash
# Renders the README's pictures under Xvfb with a window manager (openbox, so
# the windows are activated and focused as on a desktop), against simulated
# controllers in a private network namespace: each picture at Qt's scale
# factor 1 and at 1.5 (the "-150" pictures), and in English (the "-en" ones).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh pictures
scripts/build.sh
# shellcheck disable=SC2016 # the script runs in the inner shell
exec scripts/in-private-net.sh bash -c '
  set -euo pipefail
  source scripts/simulator.sh
  trap "kill \${sim_pids[*]} 2>/dev/null || true" EXIT INT TERM
  # Each set of pictures against a simulator just started: a readdress
  # changes the controllers it sends to.
  for run in "1 " "1.5 -150" "1 -en en"; do
    read -r scale suffix language <<<"$run"
    start_simulator build/bin/zq-dc810-sim --count 6 --dhcp-every 3 --info "Hall A" --silent-mac 02-5A-51-00-00-05 \
      --seconds 60
    QT_SCALE_FACTOR=$scale xvfb-run -a -s "-screen 0 1600x900x24" bash -c "
      openbox >/dev/null 2>&1 &
      wm=\$!
      trap \"kill \$wm 2>/dev/null\" EXIT
      sleep 0.5
      build/bin/tessaro2-screenshots docs \"$suffix\" ${language:-ja}
    "
    kill "${sim_pids[@]}"
    wait "${sim_pids[@]}" 2>/dev/null || true
    sim_pids=()
  done
'

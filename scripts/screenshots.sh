#!/usr/bin/env bash
# Renders the README's pictures under Xvfb, against simulated controllers in a
# private network namespace.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
exec scripts/in-private-net.sh bash -c '
  build/bin/zq-dc810-sim --count 6 --dhcp-every 3 --info "Hall A" --seconds 30 >/dev/null &
  sim=$!
  trap "kill $sim 2>/dev/null" EXIT INT TERM
  sleep 0.3
  xvfb-run -a -s "-screen 0 1280x800x24" build/bin/tessaro2-screenshots docs
'

#!/usr/bin/env bash
# Takes the pictures as the Windows program draws them (docs/*-windows.png):
# the screenshot tool cross-built for Windows, under Wine and Xvfb, against
# simulated controllers in a private network namespace, with the same
# controllers as scripts/screenshots.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh pictures
scripts/build-windows.sh
out=$PWD/build-windows/screenshots
rm -rf "$out"
mkdir -p "$out"
export PATH="/usr/lib/wine:$PATH" WINEPREFIX="$PWD/build-windows/wine-prefix" WINEDEBUG=-all \
  WINEDLLOVERRIDES="mscoree,mshtml=" OUT="Z:$out"
unset QT_QPA_PLATFORM
# shellcheck disable=SC2016 # the script runs in the inner shell
scripts/in-private-net.sh bash -c '
  set -euo pipefail
  source scripts/simulator.sh
  trap "kill \${sim_pids[*]} 2>/dev/null" EXIT INT TERM
  start_simulator build-windows/host/bin/zq-dc810-sim --count 6 --dhcp-every 3 --info "Hall A" --silent-mac 02-5A-51-00-00-05 --seconds 180
  xvfb-run -a -s "-screen 0 1280x800x24" bash -c "
    wine64 wineboot --init >/dev/null 2>&1; wineserver -w
    wine64 build-windows/bin/tessaro2-screenshots.exe \"\$OUT\" -windows; status=\$?
    wineserver -k 2>/dev/null; exit \$status"
'
for picture in main-window clash-warning unconfirmed-change; do
  cp "$out/$picture-windows.png" docs/
  echo "docs/$picture-windows.png"
done

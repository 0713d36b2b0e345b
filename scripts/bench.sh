#!/usr/bin/env bash
# Builds (release) and runs every benchmark inside a private network
# namespace, with an Xvfb display there for the start-up figure. Prints one
# table at the end. Everything that sends stops by itself.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
BUILD_DIR=build-bench BUILD_TYPE=Release scripts/build.sh -DBUILD_TESTING=OFF
exec scripts/in-private-net.sh bash -c '
  Xvfb :97 -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  trap "kill $xvfb 2>/dev/null" EXIT
  sleep 0.5
  DISPLAY=:97 build-bench/bin/tessaro2-bench
'

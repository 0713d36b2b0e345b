#!/usr/bin/env bash
# Builds for Windows (scripts/build-windows.sh) and runs the Windows tests under
# Wine inside a private network namespace: the core's tests, the widget tests
# (offscreen platform) and the end-to-end tests against the Linux simulator.
#
#   --if-qt-cached   when no Qt for Windows is in the cache, do not build it:
#                    test the core only and say that the rest was skipped
set -euo pipefail
cd "$(dirname "$0")/.."

build=()
if [ "${1:-}" = --if-qt-cached ]; then
  shift
  if ! qt=$(scripts/build-qt-windows.sh --check); then
    build=(--core-only)
    echo "*** No Qt for Windows in $qt (bash scripts/build-qt-windows.sh builds it):"
    echo "*** the Windows widget and end-to-end tests are SKIPPED; only the core is tested."
  fi
fi
scripts/build-windows.sh "${build[@]}"

# Debian keeps wine64 and wineserver in /usr/lib/wine.
export PATH="/usr/lib/wine:$PATH"
export WINEPREFIX="$PWD/build-windows/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset QT_QPA_PLATFORM DISPLAY
cd build-windows
# The first start of Wine creates its prefix; that happens here, not in a test.
# shellcheck disable=SC2016 # the script runs in the inner shell
../scripts/in-private-net.sh bash -c 'wine64 wineboot --init >/dev/null 2>&1; wineserver -w
  status=0
  ctest --output-on-failure --timeout 300 "$@" || status=$?
  wineserver -k 2>/dev/null || true
  exit $status' wine-tests "$@"
if [ ${#build[@]} -gt 0 ]; then
  echo "*** Windows widget and end-to-end tests SKIPPED: no Qt for Windows in the cache."
fi

#!/usr/bin/env bash
# Builds for Windows (scripts/build-windows.sh) and runs the Windows tests under
# Wine inside a private network namespace: the core's tests, the widget tests
# (offscreen platform) and the end-to-end tests against the Linux simulator.
#
# Qt for Windows comes from the cache, else from the archive in
# TESSARO_QT_ARCHIVE_DIR (see scripts/build-qt-windows.sh), else is built.
#
#   --no-qt-build    never build Qt for Windows: fail when it is neither in the
#                    cache nor in the archive (CI)
#   --if-qt-cached   never build Qt for Windows: when it is neither in the
#                    cache nor in the archive, test the core only and say that
#                    the rest was skipped
set -euo pipefail
cd "$(dirname "$0")/.."

build=()
if [ "${1:-}" = --no-qt-build ] || [ "${1:-}" = --if-qt-cached ]; then
  option=$1
  shift
  # Status 1: not there and no archive of it; anything else (an archive that
  # does not match its checksum) fails here whatever the option.
  status=0
  qt=$(scripts/build-qt-windows.sh --no-build | tail -n 1) || status=$?
  if [ "$status" -eq 1 ] && [ "$option" = --no-qt-build ]; then
    echo "*** No Qt for Windows in $qt, and no archive of it in" >&2
    echo "*** TESSARO_QT_ARCHIVE_DIR=${TESSARO_QT_ARCHIVE_DIR:-(not set)}: the Windows widget and end-to-end" >&2
    echo "*** tests cannot run. bash scripts/build-qt-windows.sh builds it (about 50 minutes;" >&2
    echo "*** TESSARO_CI_BUILD_QT=1 .ci/run does that first)." >&2
    exit 1
  elif [ "$status" -eq 1 ]; then
    build=(--core-only)
    echo "*** No Qt for Windows in $qt (bash scripts/build-qt-windows.sh builds it):"
    echo "*** the Windows widget and end-to-end tests are SKIPPED; only the core is tested."
  elif [ "$status" -ne 0 ]; then
    exit "$status"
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

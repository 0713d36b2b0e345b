#!/usr/bin/env bash
# Cross-builds the core (packet, address texts, endpoint) and its tests for
# Windows with MinGW-w64 into build-windows/, and runs the tests under Wine
# inside a private network namespace.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DTESSARO_CORE_ONLY=ON -DTESSARO_WERROR=ON -DBUILD_TESTING=ON \
  -DTESSARO_GTEST_SOURCE=/usr/src/googletest >/dev/null
cmake --build build-windows

# Debian keeps wine64 and wineserver in /usr/lib/wine.
export PATH="/usr/lib/wine:$PATH"
export WINEPREFIX="$PWD/build-windows/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cd build-windows
# The first start of Wine creates its prefix; that happens here, not in a test.
exec ../scripts/in-private-net.sh bash -c 'wine64 wineboot --init >/dev/null 2>&1; wineserver -w; ctest --output-on-failure --timeout 300'

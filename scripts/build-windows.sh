#!/usr/bin/env bash
# Cross-builds Tessaro2.exe, tessaro2-cli.exe and the Windows test programs
# with MinGW-w64 into build-windows/ (the same CMake as the Linux build),
# against the Qt for Windows from build-qt-windows.sh (built first when not
# cached), and puts every DLL and plugin they load beside them in bin/.
#
#   --core-only   only the layers without Qt and their tests: needs no Qt
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

common=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" -DCMAKE_BUILD_TYPE=Release
  -DTESSARO_WERROR=ON -DBUILD_TESTING=ON -DTESSARO_GTEST_SOURCE=/usr/src/googletest)

if [ "${1:-}" = --core-only ]; then
  cmake -S . -B build-windows "${common[@]}" -DTESSARO_CORE_ONLY=ON >/dev/null
  cmake --build build-windows
  scripts/deploy-windows.sh build-windows/bin
  exit 0
fi

qt=$(scripts/build-qt-windows.sh | tail -n 1)

# The end-to-end tests under Wine run the Linux simulator.
cmake -S . -B build-windows/host -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build-windows/host --target zq-dc810-sim

cmake -S . -B build-windows "${common[@]}" -DTESSARO_CORE_ONLY=OFF -DCMAKE_PREFIX_PATH="$qt" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DTESSARO_HOST_SIMULATOR="$PWD/build-windows/host/bin/zq-dc810-sim" >/dev/null
cmake --build build-windows
# The offscreen platform is for the widget tests; Windows uses qwindows.
scripts/deploy-windows.sh build-windows/bin "$qt" platforms/qwindows platforms/qoffscreen styles/qwindowsvistastyle

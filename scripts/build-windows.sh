#!/usr/bin/env bash
# Cross-builds Tessaro2.exe, tessaro2-cli.exe and the Windows test programs
# with MinGW-w64 into build-windows/ (the same CMake as the Linux build),
# against the Qt for Windows from build-qt-windows.sh (built first when not
# cached), and puts every DLL and plugin they load beside them in bin/.
#
#   --core-only   only the layers without Qt and their tests: needs no Qt
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh windows

# Configures build-windows/ with the toolchain file given first; a build
# tree made with another one starts afresh (CMake keeps its first toolchain).
configure() {
  local toolchain=$1
  shift
  local fresh=()
  if [ -f build-windows/CMakeCache.txt ] &&
    [ "$(sed -n 's/^CMAKE_TOOLCHAIN_FILE:[A-Z]*=//p' build-windows/CMakeCache.txt)" != "$toolchain" ]; then
    fresh=(--fresh)
  fi
  cmake "${fresh[@]}" -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DTESSARO_WERROR=ON -DBUILD_TESTING=ON \
    -DTESSARO_GTEST_SOURCE=/usr/src/googletest "$@" >/dev/null
}
mingw=$PWD/cmake/mingw-w64-x86_64.cmake

if [ "${1:-}" = --core-only ]; then
  configure "$mingw" -DTESSARO_CORE_ONLY=ON
  cmake --build build-windows
  scripts/deploy-windows.sh build-windows/bin
  exit 0
fi

qt=$(scripts/build-qt-windows.sh | tail -n 1)

# The end-to-end tests under Wine run the Linux simulator.
cmake -S . -B build-windows/host -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build-windows/host --target zq-dc810-sim

# Qt's own toolchain file puts its folder on the search paths and then loads
# ours; the host's Qt tools (moc, rcc, uic) do the generating.
configure "$qt/lib/cmake/Qt6/qt.toolchain.cmake" -DQT_CHAINLOAD_TOOLCHAIN_FILE="$mingw" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake -DTESSARO_CORE_ONLY=OFF \
  -DTESSARO_HOST_SIMULATOR="$PWD/build-windows/host/bin/zq-dc810-sim"
cmake --build build-windows
# The offscreen platform is for the widget tests; Windows uses qwindows.
scripts/deploy-windows.sh build-windows/bin "$qt" platforms/qwindows platforms/qoffscreen styles/qwindowsvistastyle

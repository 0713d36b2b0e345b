#!/usr/bin/env bash
# Cross-builds the Qt the host has (Debian's qt6-base source, same version)
# for 64-bit Windows with MinGW-w64: shared libraries, only the modules the
# program and its tests load. Installs into a cache folder outside the work
# tree, keyed by version and options, and does nothing when that exists.
# Prints the install folder on its last line.
#
#   --check   only print the folder, and fail when it is not built yet
#
# TESSARO_QT_CACHE  parent of the cache folders (default /var/cache/tessaro2)
# TESSARO_QT_JOBS   parallel compile jobs (default: number of cores)
set -euo pipefail
cd "$(dirname "$0")/.."

# The compiler and Qt's host tools first: both are part of the key.
if [ "${1:-}" != --check ]; then
  scripts/setup.sh
fi
version=$(dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null || echo none)
cache_root=${TESSARO_QT_CACHE:-/var/cache/tessaro2}
jobs=${TESSARO_QT_JOBS:-$(nproc)}
compiler=x86_64-w64-mingw32-g++-posix

# Everything that changes the result goes into the key.
options=(
  -DCMAKE_BUILD_TYPE=Release
  -DBUILD_SHARED_LIBS=ON
  -DQT_BUILD_EXAMPLES=OFF
  -DQT_BUILD_TESTS=OFF
  -DFEATURE_sql=OFF
  -DFEATURE_dbus=OFF
  -DFEATURE_opengl=OFF
  -DFEATURE_dynamicgl=OFF
  # Debian's source leaves out the Wintab header that tablet events need.
  -DFEATURE_tabletevent=OFF
  -DFEATURE_vulkan=OFF
  -DFEATURE_printsupport=OFF
  -DFEATURE_network=OFF
  -DFEATURE_xml=OFF
  -DFEATURE_concurrent=OFF
  -DFEATURE_jpeg=OFF
  -DFEATURE_gif=OFF
  -DFEATURE_system_zlib=OFF
  -DFEATURE_testlib=ON
  -DFEATURE_widgets=ON
)
compiler_version=$("$compiler" -dumpfullversion 2>/dev/null || echo none)
key=$(printf '%s\n' "$compiler_version" "${options[@]}" | sha256sum | cut -c1-12)
prefix="$cache_root/qt-$version-mingw-w64-x86_64-$key"

if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi
if [ "${1:-}" = --check ]; then
  echo "$prefix"
  exit 1
fi

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
"${sudo[@]}" mkdir -p "$cache_root"
"${sudo[@]}" chown "$(id -u):$(id -g)" "$cache_root"
# One build per Qt version at a time; a second caller waits for the first.
# The lock file stays, so a caller waiting on it holds a lock that counts.
exec 9>"$cache_root/.lock-$version"
flock 9
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi
# One build tree per Qt version, kept until the install succeeds: a build that
# stopped goes on where it was, and if the options changed meanwhile only what
# they touch is built again. It is configured afresh when the key changed
# (CMake would keep a removed option's old value) and started anew for
# another compiler (Ninja does not see a compiler change).
work="$cache_root/work-$version"
mkdir -p "$work"
fresh=()
if [ "$(cat "$work/compiler" 2>/dev/null)" != "$compiler_version" ]; then
  rm -rf "$work/build"
elif [ "$(cat "$work/key" 2>/dev/null)" != "$key" ]; then
  fresh=(--fresh)
fi
echo "$compiler_version" >"$work/compiler"

# Source of the exact version installed: needs a deb-src entry for the suites
# the binary packages come from.
if [ ! -d "$work/src" ]; then
  if ! apt-get source --print-uris "qt6-base=$version" >/dev/null 2>&1; then
    grep -h -E '^(URIs|Suites|Components|Signed-By):' /etc/apt/sources.list.d/debian.sources |
      awk 'BEGIN { print "Types: deb-src" } /^URIs:/ && n++ { print ""; print "Types: deb-src" } { print }' |
      "${sudo[@]}" tee /etc/apt/sources.list.d/tessaro2-deb-src.sources >/dev/null
    "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=900 update
  fi
  rm -rf "$work/fetch"
  mkdir -p "$work/fetch"
  (cd "$work/fetch" && apt-get source --only-source "qt6-base=$version")
  mv "$work/fetch"/qt6-base-*/ "$work/src"
  rm -rf "$work/fetch"
fi

cmake "${fresh[@]}" -S "$work/src" -B "$work/build" -G Ninja \
  -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_SYSTEM_PROCESSOR=x86_64 \
  -DCMAKE_C_COMPILER=x86_64-w64-mingw32-gcc-posix \
  -DCMAKE_CXX_COMPILER="$compiler" \
  -DCMAKE_RC_COMPILER=x86_64-w64-mingw32-windres \
  -DCMAKE_FIND_ROOT_PATH=/usr/x86_64-w64-mingw32 \
  -DCMAKE_FIND_ROOT_PATH_MODE_PROGRAM=NEVER \
  -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY \
  -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY \
  -DCMAKE_FIND_ROOT_PATH_MODE_PACKAGE=ONLY \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DCMAKE_INSTALL_PREFIX="$prefix" \
  "${options[@]}"
# Only a tree configured for the key is marked with it.
echo "$key" >"$work/key"
cmake --build "$work/build" --parallel "$jobs"
rm -rf "$prefix"
cmake --install "$work/build"
# What a shipped copy must carry: the licence texts, Debian's record of who
# holds which part (Qt and its bundled libraries), and how it was built.
mkdir -p "$prefix/licenses"
cp "$work"/src/LICENSES/*.txt "$prefix/licenses/"
cp "$work/src/debian/copyright" "$prefix/licenses/qt6-base.copyright"
printf '%s\n' "Debian source package qt6-base $version" "$compiler $compiler_version" "${options[@]}" \
  >"$prefix/build-options.txt"
touch "$prefix/.complete"
rm -rf "$work"
echo "$prefix"

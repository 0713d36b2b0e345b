#!/usr/bin/env bash
# Cross-builds the Qt the host has (Debian's qt6-base source, same version)
# for 64-bit Windows with MinGW-w64: shared libraries, only the modules the
# program and its tests load. Installs into a cache folder outside the work
# tree, keyed by version and options, and does nothing when that exists.
# When TESSARO_QT_ARCHIVE_DIR holds an archive of that folder (see --archive),
# it is unpacked instead of building. Prints the install folder on its last
# line.
#
#   --check         only print the folder, and fail when it is not there yet
#   --no-build      take the folder from the cache or the archive, but do not
#                   build it: print the folder and fail (status 1) when neither
#                   has it
#   --archive DIR   also write DIR/FOLDER.tar.zst from the folder (building or
#                   unpacking it first when needed) and its line in
#                   DIR/SHA256SUMS, for TESSARO_QT_ARCHIVE_DIR=DIR
#
# TESSARO_QT_CACHE        parent of the cache folders (default /var/cache/tessaro2)
# TESSARO_QT_JOBS         parallel compile jobs (default: number of cores)
# TESSARO_QT_ARCHIVE_DIR  folder of prebuilt archives, FOLDER.tar.zst, checked
#                         against the SHA256SUMS there; status 2 when it is
#                         not listed there, does not match or does not unpack
set -euo pipefail

die() {
  echo "*** build-qt-windows.sh: $*" >&2
  exit 2
}

mode=build
archive_out=
case "${1:-}" in
  '') ;;
  --check | --no-build) mode=${1#--} ;;
  --archive)
    [ -n "${2:-}" ] || die "--archive needs a folder"
    archive_out=$(realpath -m -- "$2")
    ;;
  *) die "unknown option $1 (--check, --no-build or --archive DIR)" ;;
esac
# Folders given relative to where the caller is, before leaving it.
archive_dir=${TESSARO_QT_ARCHIVE_DIR:-}
[ -z "$archive_dir" ] || archive_dir=$(realpath -m -- "$archive_dir")
cd "$(dirname "$0")/.."

# The compiler and Qt's host tools first: both are part of the key.
if [ "$mode" != check ]; then
  scripts/setup.sh windows >&2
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
name="qt-$version-mingw-w64-x86_64-$key"
prefix="$cache_root/$name"
# What the folder records of how it was built; an archive must carry the same.
build_options() {
  printf '%s\n' "Debian source package qt6-base $version" "$compiler $compiler_version" "${options[@]}"
}

# Unpacks $archive into a folder beside the cache folder and renames that into
# place, so that an unpack that stopped halfway is never taken for the folder.
unpack() {
  local sums="$archive_dir/SHA256SUMS" want have
  want=$(awk -v f="$name.tar.zst" '$2 == f || $2 == "*" f { print $1; exit }' "$sums" 2>/dev/null || true)
  if [ -n "$want" ]; then
    have=$(sha256sum <"$archive" | cut -d' ' -f1)
    [ "$have" = "$want" ] ||
      die "REFUSED $archive: its SHA-256 is $have, but $sums says $want"
  else
    # Only a checked archive is unpacked: its programs are run and shipped.
    die "REFUSED $archive: $sums does not list it (--archive writes both)"
  fi
  echo "Unpacking $archive into $cache_root (instead of building Qt)" >&2
  # Left over by an unpack that was killed: the lock is ours, so no one else's.
  tmp="$cache_root/.unpack-$name"
  rm -rf "$tmp"
  trap 'rm -rf "$tmp"' EXIT
  mkdir "$tmp"
  zstd -dcq -- "$archive" | tar -xf - -C "$tmp" --no-same-owner ||
    die "could not unpack $archive"
  if [ "$(ls -A "$tmp")" != "$name" ] || [ ! -d "$tmp/$name" ]; then
    die "$archive does not hold just the folder $name"
  fi
  [ "$(cat "$tmp/$name/build-options.txt" 2>/dev/null)" = "$(build_options)" ] ||
    die "$archive was not built with this script's compiler and options (its build-options.txt differs)"
  # An archive of a folder that is complete, whether it carries the mark or not.
  [ -f "$tmp/$name/.complete" ] || touch "$tmp/$name/.complete"
  rm -rf "$prefix"
  mv -T "$tmp/$name" "$prefix"
  rm -rf "$tmp"
  trap - EXIT
}

build() {
  # One build tree per Qt version, kept until the install succeeds: a build that
  # stopped goes on where it was, and if the options changed meanwhile only what
  # they touch is built again. It is configured afresh when the key changed
  # (CMake would keep a removed option's old value) and started anew for
  # another compiler (Ninja does not see a compiler change).
  local work="$cache_root/work-$version"
  mkdir -p "$work"
  local fresh=()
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
  build_options >"$prefix/build-options.txt"
  touch "$prefix/.complete"
  rm -rf "$work"
}

# Writes $archive_out/$name.tar.zst (the folder, .complete included) and its
# line in SHA256SUMS there, each through a temporary file renamed into place.
write_archive() {
  out="$archive_out/$name.tar.zst"
  sums="$archive_out/SHA256SUMS"
  mkdir -p "$archive_out"
  trap 'rm -f "$out.tmp" "$sums.tmp"' EXIT
  tar -cf - -C "$cache_root" --sort=name --owner=0 --group=0 --numeric-owner "$name" |
    zstd -q -19 -T0 -c >"$out.tmp"
  mv "$out.tmp" "$out"
  local hash
  hash=$(sha256sum <"$out" | cut -d' ' -f1)
  { awk -v f="$name.tar.zst" '!($2 == f || $2 == "*" f)' "$sums" 2>/dev/null || true
    echo "$hash  $name.tar.zst"; } >"$sums.tmp"
  mv "$sums.tmp" "$sums"
  trap - EXIT
  echo "Wrote $out ($(du -h "$out" | cut -f1)) and its line in $sums" >&2
}

if [ ! -f "$prefix/.complete" ]; then
  if [ "$mode" = check ]; then
    echo "$prefix"
    exit 1
  fi
  archive=
  if [ -n "$archive_dir" ]; then
    if [ -f "$archive_dir/$name.tar.zst" ]; then
      archive="$archive_dir/$name.tar.zst"
    else
      echo "*** No $name.tar.zst in $archive_dir (TESSARO_QT_ARCHIVE_DIR)" >&2
    fi
  fi
  if [ -z "$archive" ] && [ "$mode" = no-build ]; then
    echo "$prefix"
    exit 1
  fi

  sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" mkdir -p "$cache_root"
  "${sudo[@]}" chown "$(id -u):$(id -g)" "$cache_root"
  # One build or unpack per Qt version at a time; a second caller waits for
  # the first. The lock file stays, so a caller waiting on it holds a lock that
  # counts.
  exec 9>"$cache_root/.lock-$version"
  flock 9
  if [ ! -f "$prefix/.complete" ]; then
    if [ -n "$archive" ]; then
      unpack
    else
      build
    fi
  fi
fi
if [ -n "$archive_out" ]; then
  write_archive
fi
echo "$prefix"

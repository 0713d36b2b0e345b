#!/usr/bin/env bash
# Makes the release files in dist/:
#   tessaro2-VERSION-windows-x64.zip  the two Windows programs, every DLL and
#                                     plugin they load, the licences, a README
#   tessaro2-VERSION-windows-x64.msi  the same files as the zip, installed per
#                                     machine into Program Files\Tessaro2, with
#                                     Start-menu entries; tested under Wine
#   tessaro2_VERSION_amd64.deb        the Linux programs, menu entry and icon,
#                                     man pages, README, changelog, copyright
# VERSION is the CMake project's. The Windows half needs the Qt for Windows
# (scripts/build-qt-windows.sh; built first when not cached).
#
#   --deb-only   only the .deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh package
mkdir -p dist
# Dates in the changelog and man pages are the last commit's, so that a
# package built twice from one commit is the same.
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || date +%s)
export SOURCE_DATE_EPOCH

# Linux: a release build of the two programs, packed by CPack.
# Debian's hardening flags, as a Debian build of the package would have them.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON -DTESSARO_MAN_PAGES=ON >/dev/null
cmake --build build-package --target Tessaro2 tessaro2-cli package-files
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' build-package/CPackConfig.cmake)
(cd build-package && cpack -G DEB >/dev/null)
cp "build-package/tessaro2_${version}_amd64.deb" dist/
# Debian's checks: an error fails the package (warnings are shown).
lintian --fail-on error "dist/tessaro2_${version}_amd64.deb"
echo "dist/tessaro2_${version}_amd64.deb"

if [ "${1:-}" = --deb-only ]; then
  exit 0
fi

# Windows: the programs as built by build-windows.sh, with what they load.
scripts/build-windows.sh
qt=$(scripts/build-qt-windows.sh --check)
name="tessaro2-${version}-windows-x64"
stage="build-package/$name"
rm -rf "$stage" "dist/$name.zip"
mkdir -p "$stage/licenses"
cp build-windows/bin/Tessaro2.exe build-windows/bin/tessaro2-cli.exe "$stage/"
scripts/deploy-windows.sh "$stage" "$qt" platforms/qwindows styles/qwindowsvistastyle
x86_64-w64-mingw32-strip --strip-unneeded "$stage"/*.exe "$stage"/*.dll "$stage"/*/*.dll

qt_version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
cp LICENSE "$stage/licenses/Tessaro2-LICENSE.txt"
cp "$qt"/licenses/* "$stage/licenses/"
cp /usr/share/doc/gcc-mingw-w64-base/copyright "$stage/licenses/mingw-w64-gcc-runtime.copyright"
cp /usr/share/doc/mingw-w64-x86-64-dev/copyright "$stage/licenses/mingw-w64-winpthreads.copyright"
cp /usr/share/doc/qt6-translations-l10n/copyright "$stage/licenses/qt6-translations-l10n.copyright"
{
  echo "The Qt DLLs in this folder are Qt ${qt_version%%+*}, built without changes from Debian's"
  echo "source package qt6-base, version $qt_version, which is available from the Debian archive"
  echo "(https://deb.debian.org/debian/pool/main/q/qt6-base/ and https://snapshot.debian.org/)."
  echo "They were cross-built with MinGW-w64 by scripts/build-qt-windows.sh of Tessaro2's source,"
  echo "with these options:"
  echo
  cat "$qt/build-options.txt"
} >"$stage/licenses/QT-SOURCE.txt"
# With a byte-order mark, so that older Notepads show the Japanese half.
{
  printf '\xEF\xBB\xBF'
  sed -e "s/@VERSION@/$version/g" -e "s/@QT_VERSION@/${qt_version%%+*}/g" -e 's/$/\r/' packaging/windows/README.txt
} >"$stage/README.txt"

(cd build-package && zip -q -r -9 "../dist/$name.zip" "$name")
echo "dist/$name.zip"

# The MSI: wixl-heat lists the zip's folder for wixl (msi-files.sh). wixl
# takes relative paths only, so both run in build-package/.
vendor=$(sed -n 's/^set(CPACK_PACKAGE_VENDOR "\(.*\)")$/\1/p' build-package/CPackConfig.cmake)
msi="dist/$name.msi"
rm -f "$msi"
(
  cd build-package
  bash ../packaging/windows/msi-files.sh "$name" >"$name-files.wxs"
  wixl -a x64 -D SourceDir="$name" -D Win64=yes -D Version="$version" -D Manufacturer="$vendor" \
    -D Icon=../packaging/windows/tessaro2.ico -o "../$msi" ../packaging/windows/tessaro2.wxs "$name-files.wxs"
)
# Installed, used against the simulator and removed again under Wine.
scripts/in-private-net.sh tests/msi_test.sh "$msi" "$stage" build-windows/host/bin/zq-dc810-sim
echo "$msi"

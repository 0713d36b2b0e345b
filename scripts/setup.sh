#!/usr/bin/env bash
# Installs the Debian packages that one or more purposes need, and no more:
#
#   run        build and start the programs (the default)
#   demo       run, and the private network for the simulated controllers
#   test       build and run the test suite
#   sanitizers the test suite under AddressSanitizer and ThreadSanitizer
#   windows    the Windows build and its tests under Wine
#   lint       format check, clang-tidy, cppcheck, shellcheck
#   fuzz       the libFuzzer targets (clang)
#   bench      the benchmarks (an Xvfb display for the start-up figure, GNU time
#              for the command line's peak memory)
#   pictures   the README's pictures (Xvfb and a window manager)
#   package    the .deb, the zip and the MSI
#
# Idempotent: apt-get runs only when a package is missing.
set -euo pipefail

# Qt's Linguist tools build the window's Japanese; Qt's own Japanese (its
# standard menus) comes from its translations package.
build=(cmake ninja-build g++ qt6-base-dev libgl-dev qt6-tools-dev qt6-l10n-tools qt6-translations-l10n)
# The warnings are Japanese: IPA Gothic shows them at a fifteenth of Noto
# CJK's download, which the tests keep for the pictures' sake. The window
# asks for Tahoma, which Wine's fonts stand in for.
fonts=(fonts-ipafont-gothic fonts-wine)
network=(iproute2 util-linux procps)
tests=("${build[@]}" fonts-noto-cjk fonts-wine "${network[@]}" libgtest-dev libqt6test6)

packages=()
for purpose in "${@:-run}"; do
  case $purpose in
  run) packages+=("${build[@]}" "${fonts[@]}") ;;
  demo) packages+=("${build[@]}" "${fonts[@]}" "${network[@]}") ;;
  test | sanitizers) packages+=("${tests[@]}") ;;
  windows) packages+=("${tests[@]}" g++-mingw-w64-x86-64-posix wine64 googletest dpkg-dev zstd pkg-config) ;;
  lint) packages+=("${tests[@]}" clang-format clang-tidy cppcheck shellcheck) ;;
  fuzz) packages+=("${build[@]}" "${network[@]}" clang libclang-rt-14-dev) ;;
  bench) packages+=("${tests[@]}" xvfb time) ;;
  pictures) packages+=("${tests[@]}" xvfb xauth openbox) ;;
  package) packages+=("${build[@]}" dpkg-dev file zip unzip help2man lintian wixl msitools) ;;
  *)
    echo "setup.sh: unknown purpose \"$purpose\" (run, demo, test, sanitizers, windows, lint, fuzz, bench," \
      "pictures, package)" >&2
    exit 2
    ;;
  esac
done

missing=()
for p in $(printf '%s\n' "${packages[@]}" | sort -u); do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
# Another setup (a second work tree, CI) may hold the package lock: wait for it.
lock=(-o DPkg::Lock::Timeout=900)
"${sudo[@]}" apt-get "${lock[@]}" update
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get "${lock[@]}" install -y --no-install-recommends "${missing[@]}"

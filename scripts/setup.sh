#!/usr/bin/env bash
# Installs the Debian packages needed to build, test and run Tessaro2.
# Idempotent: apt-get runs only when a package is missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libqt6test6 libgl-dev
  libgtest-dev
  xvfb xauth x11-utils openbox
  fonts-noto-cjk fonts-wine
  iproute2 util-linux procps
  clang-format clang-tidy cppcheck shellcheck clang libclang-rt-14-dev
  g++-mingw-w64-x86-64-posix wine64 googletest dpkg-dev zip unzip zstd
)

missing=()
for p in "${packages[@]}"; do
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

#!/usr/bin/env bash
# The MSI under Wine, in an empty prefix: installed silently and per
# machine, Program Files\Tessaro2 holds exactly the zip's folder and the
# Start menu its two entries; the installed command line lists the simulated
# controllers; a newer MSI of the same product replaces it; the uninstall
# leaves no file, shortcut or registry key behind.
#
# usage: msi_test.sh MSI STAGE SIMULATOR   (inside scripts/in-private-net.sh)
#   STAGE      the folder the MSI was made from (the zip's folder)
#   SIMULATOR  zq-dc810-sim built for Linux
set -euo pipefail
msi=$(realpath "$1")
stage=$(realpath "$2")
sim=$(realpath "$3")
here=$(realpath "$(dirname "$0")")

if [ -n "$(ip route show default)" ] || ip -o link | grep -vqE '^[0-9]+: lo[:@]'; then
  echo "refusing to run outside a private network namespace" >&2
  exit 1
fi

# Debian keeps wine64 and wineserver in /usr/lib/wine.
export PATH="/usr/lib/wine:$PATH"
WINEPREFIX=$(mktemp -d)
# No menu entries on the host's desktop from the shortcuts (winemenubuilder).
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY QT_QPA_PLATFORM
# shellcheck source=scripts/simulator.sh
source "$here/../scripts/simulator.sh"
work=$(mktemp -d)
cleanup() {
  wineserver -k 2>/dev/null || true
  kill "${sim_pids[@]}" 2>/dev/null || true
  rm -rf "$WINEPREFIX" "$work"
}
trap cleanup EXIT

drive=$WINEPREFIX/drive_c
installed=$drive/Program\ Files/Tessaro2
# The MSI installs per machine (ALLUSERS=1, which wixl writes for
# InstallScope="perMachine").
if ! msiinfo export "$msi" Property | tr -d '\r' | grep -qx $'ALLUSERS\t1'; then
  echo "the MSI does not install per machine (no ALLUSERS=1)" >&2
  exit 1
fi
wine64 wineboot --init >/dev/null 2>&1
wineserver -w

# Everything of the product in the prefix: files, folders and registry lines.
traces() {
  wineserver -w
  find "$drive" -ipath '*tessaro2*' | sed "s|^$drive/||"
  grep -ih 'tessaro2' "$WINEPREFIX"/*.reg || true
}
traces >"$work/before"

wine64 msiexec /i "$msi" /qn
echo "installed into C:\\Program Files\\Tessaro2:"
(cd "$installed" && find . -type f | sort | sed 's|^\./|  |')
diff -r "$stage" "$installed"
# Registered for the machine (the system's context), not for the user.
products() {
  wine64 reg query "$1" /s 2>/dev/null | tr -d '\r' | grep -c 'ProductName.*Tessaro2' || true
}
[ "$(products 'HKLM\Software\Classes\Installer\Products')" -eq 1 ]
[ "$(products 'HKCU\Software\Microsoft\Installer\Products')" -eq 0 ]
# A per-machine product's Start-menu entries: Windows puts them in the Start
# menu of all users (ProgramData); Wine's installer takes the installing
# user's Start menu for it whatever the context. Either, for this product
# only, and exactly one of them.
menus=()
for start in "$drive/ProgramData/Microsoft/Windows/Start Menu" \
  "$drive/users/$(id -un)/AppData/Roaming/Microsoft/Windows/Start Menu"; do
  if [ -d "$start/Programs/Tessaro2" ]; then
    menus+=("$start/Programs/Tessaro2")
  fi
done
[ ${#menus[@]} -eq 1 ]
echo "Start-menu entries in ${menus[0]#"$drive/"}"
[ -f "${menus[0]}/Tessaro2.lnk" ]
[ -f "${menus[0]}/Tessaro2 command line.lnk" ]
# The traces see an installation, so that "nothing left" below means something.
traces >"$work/installed"
if diff -q "$work/before" "$work/installed" >/dev/null; then
  echo "the installation left no trace to look for" >&2
  exit 1
fi

start_simulator "$sim" --count 3 --mac-prefix 02-EE --seconds 60
found=$(wine64 "C:\\Program Files\\Tessaro2\\tessaro2-cli.exe" find --format csv)
echo "$found"
for n in 1 2 3; do
  printf '%s\n' "$found" | grep -q ",02-EE-00-00-00-0$n,"
done
[ "$(printf '%s\n' "$found" | tail -n +2 | wc -l)" -eq 3 ]

# A newer version of the product: same upgrade code, a higher version.
version=$(msiinfo export "$msi" Property | sed -n 's/^ProductVersion\t\([0-9.]*\).*/\1/p')
newer=${version%.*}.$((${version##*.} + 1))
(
  cd "$stage/.."
  bash "$here/../packaging/windows/msi-files.sh" "$(basename "$stage")" >"$work/files.wxs"
  wixl -a x64 -D SourceDir="$(basename "$stage")" -D Win64=yes -D Version="$newer" -D Manufacturer=Tessaro2 \
    -D Icon="$(realpath --relative-to=. "$here/../packaging/windows/tessaro2.ico")" -o "$work/newer.msi" \
    "$(realpath "$here/../packaging/windows/tessaro2.wxs")" "$work/files.wxs"
)
wine64 msiexec /i "$work/newer.msi" /qn
uninstall=$(wine64 reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null | tr -d '\r')
products=$(printf '%s\n' "$uninstall" | grep -c 'DisplayName.*Tessaro2' || true)
echo "products named Tessaro2 after the upgrade: $products (expected 1)"
[ "$products" -eq 1 ]
printf '%s\n' "$uninstall" | grep -q "DisplayVersion.*$newer"
diff -r "$stage" "$installed"

wine64 msiexec /x "$work/newer.msi" /qn
traces >"$work/after"
echo "left after the uninstall:"
diff "$work/before" "$work/after" && echo "  nothing"

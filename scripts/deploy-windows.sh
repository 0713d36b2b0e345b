#!/usr/bin/env bash
# Puts beside the Windows programs in DIR every DLL they load that Windows does
# not bring itself: Qt's, the Qt plugins named as arguments (platforms/qwindows
# and so on), and the MinGW runtime. Found by following the import tables.
# With Qt, also Qt's own Japanese (its standard menus and buttons) in
# DIR/translations, where the window loads it: the host's, of the same Qt
# release (Debian's qt6-translations-l10n).
# usage: deploy-windows.sh DIR [QT_PREFIX [PLUGIN...]]
set -euo pipefail
dir=$1
qt=${2:-}
shift $(($# < 2 ? $# : 2))

cxx=x86_64-w64-mingw32-g++-posix
search=(
  "$(dirname "$("$cxx" -print-file-name=libstdc++-6.dll)")"
  "$(dirname "$(readlink -f "$("$cxx" -print-file-name=libwinpthread-1.dll)")")"
)
if [ -n "$qt" ]; then
  search+=("$qt/bin")
fi

for plugin in "$@"; do
  mkdir -p "$dir/$(dirname "$plugin")"
  cp "$qt/plugins/$plugin.dll" "$dir/$plugin.dll"
done
if [ -n "$qt" ]; then
  mkdir -p "$dir/translations"
  cp /usr/share/qt6/translations/qtbase_ja.qm "$dir/translations/"
fi

# Breadth first over the import tables; a name found in none of the folders
# searched is one of Windows' own.
declare -A seen=()
mapfile -t queue < <(find "$dir" -name '*.exe' -o -name '*.dll')
while [ ${#queue[@]} -gt 0 ]; do
  file=${queue[0]}
  queue=("${queue[@]:1}")
  while read -r name; do
    [ -n "${seen[$name]:-}" ] && continue
    seen[$name]=1
    for folder in "${search[@]}"; do
      if [ -f "$folder/$name" ]; then
        cp "$folder/$name" "$dir/$name"
        queue+=("$dir/$name")
        break
      fi
    done
  done < <(x86_64-w64-mingw32-objdump -p "$file" | sed -n 's/^[[:space:]]*DLL Name: //p')
done

#!/usr/bin/env bash
# Makes a Wine prefix that reports Windows 10 build 19045, once; later calls return at once.
# usage: wine-prefix.sh <prefix-folder>
set -euo pipefail
. "$(dirname "$(readlink -f "$0")")/wine-layout.sh"
prefix=$(realpath -m "$1")

# The setup reads fonts only from Windows' Fonts folder: Debian's fonts that the window and its
# pictures use go there, under their own names. Prefixes made before this get them too.
copy_debian_fonts() {
  local fonts="$prefix/drive_c/windows/Fonts" file
  [ -d "$fonts" ] || return 0
  for file in /usr/share/fonts/truetype/noto/NotoSans-{Regular,Bold}.ttf \
    /usr/share/fonts/truetype/dejavu/DejaVuSans{,-Bold}.ttf /usr/share/fonts/opentype/noto/NotoSansCJK-{Regular,Bold}.ttc; do
    [ -f "$file" ] && [ ! -f "$fonts/$(basename "$file")" ] && cp "$file" "$fonts/"
  done
  return 0
}
# Wine's own libraries, programs and fonts, nine tenths of the prefix and written by no program:
# a test's copy of the prefix shares them by hard links (wine-run.sh), and the suite's end checks
# that none of them changed (tests/scripts/wine_prefix_shared_test.sh). One line each: the path
# in the prefix, its modification time and its size, parted by tabs.
list_shared() {
  (cd "$prefix" && find . -path ./drive_c/windows/system32/drivers -prune -o -path './drive_c/windows/*' -type f \
    \( -iname '*.dll' -o -iname '*.exe' -o -iname '*.ocx' -o -iname '*.drv' -o -iname '*.cpl' -o -iname '*.acm' \
    -o -iname '*.tlb' -o -iname '*.com' -o -iname '*.nls' -o -iname '*.ttf' -o -iname '*.ttc' \) \
    -printf '%P\t%T@\t%s\n') >"$prefix.shared.new"
  mv "$prefix.shared.new" "$prefix.shared"
}
mkdir -p "$(dirname "$prefix")"
exec 9>"$prefix.lock"
flock 9
if [ -f "$prefix/.qv-ready" ]; then
  copy_debian_fonts
  [ -s "$prefix.shared" ] || list_shared
  exit 0
fi
rm -rf "$prefix" "$prefix.shared"
# The menu builder writes .desktop files and icons into the Linux home folder: off from the start.
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=;winemenubuilder.exe=d'
unset DISPLAY
wineboot -i >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\DllOverrides' /v winemenubuilder.exe /t REG_SZ /d '' /f >/dev/null 2>&1
wine winecfg -v win10 >/dev/null 2>&1
wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion' /v CurrentBuildNumber /t REG_SZ /d 19045 /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
wineserver -w
# wineboot links the profile's Desktop, Documents, Downloads, Music, Pictures, Videos and
# Templates to the Linux home folder; what a test plants or removes there stays in the prefix.
find "$prefix/drive_c/users" -type l -print0 | while IFS= read -r -d '' link; do
  rm "$link"
  mkdir "$link"
done
copy_debian_fonts
list_shared
touch "$prefix/.qv-ready"

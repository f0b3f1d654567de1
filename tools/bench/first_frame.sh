#!/usr/bin/env bash
# The window's first painted frame against a bare Win32 window's, under Wine on a private Xvfb
# display, in one copy of the build's Wine prefix with its wineserver kept running. Prints each
# time, the medians and their ratios to the bare window's (A).
# usage: tools/bench/first_frame.sh [build folder, default build/windows] [runs, default 7] [setup programs...]
# (the setup program defaults to the build's own; give several to compare builds in one series)
set -euo pipefail
root=$(dirname "$(readlink -f "$0")")/../..
. "$root/scripts/wine-layout.sh"
build=$(readlink -f "${1:-$root/build/windows}")
runs=${2:-7}
shift 2 || shift $#
setups=()
for s in "${@:-$build/setup/QuolixRamDiskSetup.exe}"; do setups+=("$(readlink -f "$s")"); done
for f in "$build/tools/bench/first-frame/first_frame.exe" "$build/tools/bench/first-frame/bare_window.exe" "${setups[@]}"; do
  [ -f "$f" ] || { echo "missing $f: build the windows preset first" >&2; exit 1; }
done
"$root/scripts/wine-prefix.sh" "$build/wineprefix" >/dev/null
prefix=$(mktemp -d "$build/first-frame-prefix.XXXXXX")
cp -a "$build/wineprefix/." "$prefix/"
cleanup() { WINEPREFIX=$prefix wineserver -k 2>/dev/null || true; rm -rf "$prefix"; }
trap cleanup EXIT
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
winpath() { echo "Z:${1//\//\\}"; }
commands=("\"$(winpath "$build/tools/bench/first-frame/bare_window.exe")\"")
for s in "${setups[@]}"; do commands+=("\"$(winpath "$s")\""); done
"$root/scripts/with-xvfb.sh" bash -c '
  wineserver -p
  wine cmd /c exit </dev/null >/dev/null 2>&1
  wine "$@" </dev/null 2>&1 | tr -d "\r"
' _ "$build/tools/bench/first-frame/first_frame.exe" "$runs" "${commands[@]}"

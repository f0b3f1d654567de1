#!/usr/bin/env bash
# Runs a test program that changes the machine (for one, schedules deletions for the next
# restart) in a fresh copy of the build's Wine prefix, simulates a restart (wineserver -k, then
# any Wine program), runs it again as its second phase (QV_RESTART_PHASE set), and removes the
# copy. The copy's folder is <copy> with a suffix of its own, so that cases run side by side.
# usage: restart-test.sh <ready prefix> <copy> <wine-run.sh> <program> [<argument>...]
set -u
here=$(dirname "$(readlink -f "$0")")
. "$here/../../scripts/wine-layout.sh"
ready=$1 copy=$2 runner=$3 program=$4
shift 4
"$(dirname "$runner")/wine-prefix.sh" "$ready" >/dev/null 2>&1 || { echo "no Wine prefix" >&2; exit 1; }
. "$here/../../scripts/wine-copy.sh"
copy_prefix "$ready" "$copy" || exit 1
export WINEPREFIX=$prefix_copy WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
finish() {
  wineserver -k >/dev/null 2>&1
  wineserver -w >/dev/null 2>&1
  remove_prefix_copy
}
trap finish EXIT
"$runner" "$program" "$@" || exit 1
wineserver -k >/dev/null 2>&1
wineserver -w >/dev/null 2>&1
wine cmd /c exit </dev/null >/dev/null 2>&1
QV_RESTART_PHASE=2 "$runner" "$program" "$@"

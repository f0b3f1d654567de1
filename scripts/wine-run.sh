#!/usr/bin/env bash
# Runs a Windows program under Wine for CTest. The prefix comes from WINEPREFIX, else from
# QV_DEFAULT_WINEPREFIX (the build folder's own); with QV_FRESH_PREFIX=1 the program gets a
# copy of that prefix (wine-copy.sh), removed afterwards. Wine's background processes would
# inherit our output and keep CTest waiting, so they are started first with their output
# elsewhere.
set -u
here=$(dirname "$(readlink -f "$0")")
. "$here/wine-layout.sh"
: "${WINEPREFIX:=${QV_DEFAULT_WINEPREFIX:?no Wine prefix}}"
export WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
"$here/wine-prefix.sh" "$WINEPREFIX" </dev/null >/dev/null 2>&1 || { echo "cannot make the Wine prefix $WINEPREFIX" >&2; exit 1; }
if [ "${QV_FRESH_PREFIX:-0}" = 1 ]; then
  . "$here/wine-copy.sh"
  copy_prefix "$WINEPREFIX" "$(dirname "$WINEPREFIX")/fresh-prefix" || exit 1
  WINEPREFIX=$prefix_copy
  export WINEPREFIX
  unset QV_FRESH_PREFIX
  "$here/wine-run.sh" "$@"
  rc=$?
  wineserver -k >/dev/null 2>&1
  wineserver -w >/dev/null 2>&1
  remove_prefix_copy
  exit $rc
fi
export WINEPREFIX
wineserver -p </dev/null >/dev/null 2>&1
wine cmd /c exit </dev/null >/dev/null 2>&1
exec wine "$@"

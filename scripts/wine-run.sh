#!/usr/bin/env bash
# Runs a Windows program under Wine for CTest. The prefix comes from WINEPREFIX, else from
# QV_DEFAULT_WINEPREFIX (the build folder's own); with QV_FRESH_PREFIX=1 the program gets a
# copy of that prefix, removed afterwards, which shares Wine's own libraries and fonts with it
# by hard links (the list wine-prefix.sh makes) and has copies of everything else. Wine's background processes would inherit our output
# and keep CTest waiting, so they are started first with their output elsewhere.
set -u
here=$(dirname "$(readlink -f "$0")")
. "$here/wine-layout.sh"
: "${WINEPREFIX:=${QV_DEFAULT_WINEPREFIX:?no Wine prefix}}"
export WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
"$here/wine-prefix.sh" "$WINEPREFIX" </dev/null >/dev/null 2>&1 || { echo "cannot make the Wine prefix $WINEPREFIX" >&2; exit 1; }
if [ "${QV_FRESH_PREFIX:-0}" = 1 ]; then
  base=$WINEPREFIX
  WINEPREFIX=$(mktemp -d "$(dirname "$base")/fresh-prefix.XXXXXX")
  # Tests that run in the prefix itself may be using it meanwhile: its wineserver saves the
  # registry through a file reg<hex>.tmp that it renames (not copied), and a program's temporary
  # file or folder may go while the copy is made, which is then one the copy does not need
  # either: whatever cp says of a path that is no longer there is no failure of the copy.
  copied=$(
    if [ -s "$base.shared" ]; then
      cp -al "$base/." "$WINEPREFIX/" 2>&1
      rm -f "$WINEPREFIX"/reg*.tmp
      cd "$base" && find . -type f ! -path './reg*.tmp' -printf '%P\n' | grep -vxF -f <(cut -f1 "$base.shared") |
        tr '\n' '\0' | xargs -0 -r cp -a --remove-destination --parents -t "$WINEPREFIX" 2>&1
    else
      cp -a "$base/." "$WINEPREFIX/" 2>&1
    fi
  )
  copied=$(printf '%s\n' "$copied" | grep -vE "^cp: .*: No such file or directory$" |
    grep .)
  if [ -n "$copied" ] || [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "cannot copy the Wine prefix $base: $copied" >&2
    rm -rf "$WINEPREFIX"
    exit 1
  fi
  # The copy is a made prefix, its list of shared files that of the prefix it came from.
  [ ! -s "$base.shared" ] || cp "$base.shared" "$WINEPREFIX.shared"
  export WINEPREFIX
  unset QV_FRESH_PREFIX
  "$here/wine-run.sh" "$@"
  rc=$?
  wineserver -k >/dev/null 2>&1
  wineserver -w >/dev/null 2>&1
  rm -rf "$WINEPREFIX" "$WINEPREFIX.lock" "$WINEPREFIX.shared"
  exit $rc
fi
export WINEPREFIX
wineserver -p </dev/null >/dev/null 2>&1
wine cmd /c exit </dev/null >/dev/null 2>&1
exec wine "$@"

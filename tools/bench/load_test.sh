#!/usr/bin/env bash
# The load test: 8 quiet installs at once, each in a fresh copy of one Wine prefix, with CPU
# hogs beside them, for 5 rounds. Every install must end with 0; a failed one's setup log and
# Wine's error lines of its prefix (services included) are kept in the work folder.
#
# usage: tools/bench/load_test.sh [--setup <QuolixRamDiskSetup.exe>] [--rounds N] [--installs N]
#                                 [--hogs N] [--work <folder>]
#   --setup: default build/windows/setup/QuolixRamDiskSetup.exe (build it first)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/wine-layout.sh"
repo=$(cd "$here/../.." && pwd)
setup=$repo/build/windows/setup/QuolixRamDiskSetup.exe
rounds=5
installs=8
hogs=$(($(nproc) / 2))
work=$repo/build/load-test
while [ $# -gt 0 ]; do
  case $1 in
    --setup) setup=$(realpath "$2"); shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --installs) installs=$2; shift 2 ;;
    --hogs) hogs=$2; shift 2 ;;
    --work) work=$(realpath -m "$2"); shift 2 ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
  esac
done
[ -f "$setup" ] || { echo "no setup program at $setup" >&2; exit 2; }
mkdir -p "$work"
export WINEDLLOVERRIDES='mscoree,mshtml='
unset DISPLAY
base=$work/prefix
hog_pids=()
prefixes=()
cleanup() {
  for pid in "${hog_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for prefix in "${prefixes[@]}" "$base"; do
    [ -d "$prefix" ] || continue
    WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1 || true
    rm -rf "$prefix"
  done
  rm -f "$base.lock"
}
trap cleanup EXIT

x86_64-w64-mingw32-g++-posix -O2 -municode -static -o "$work/runner.exe" "$here/install_bench_runner.cpp" -lpsapi
WINEDEBUG=-all "$repo/scripts/wine-prefix.sh" "$base"

for _ in $(seq 1 "$hogs"); do
  (while :; do :; done) &
  hog_pids+=($!)
done

failed=0
for round in $(seq 1 "$rounds"); do
  prefixes=()
  for i in $(seq 1 "$installs"); do
    prefix=$work/p$i
    rm -rf "$prefix"
    cp -a "$base" "$prefix"
    cp "$setup" "$prefix/drive_c/QuolixRamDiskSetup.exe"
    prefixes+=("$prefix")
  done
  pids=()
  for prefix in "${prefixes[@]}"; do
    (
      export WINEPREFIX=$prefix WINEDEBUG=err+all,fixme-all
      wineserver -p </dev/null >"$prefix.err" 2>&1
      wine cmd /c exit </dev/null >>"$prefix.err" 2>&1
      wine "$work/runner.exe" 'C:\QuolixRamDiskSetup.exe --quiet' </dev/null 2>>"$prefix.err" | tr -d '\r' >"$prefix.out"
    ) &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || true; done
  line="round $round (load $(cut -d' ' -f1 /proc/loadavg)):"
  for i in $(seq 1 "$installs"); do
    prefix=$work/p$i
    out=$(cat "$prefix.out" 2>/dev/null || true)
    line+=" ${out:-nothing}"
    if [[ $out != exit=0\ * ]]; then
      failed=$((failed + 1))
      find "$prefix/drive_c/users" -name 'Quolix RamDisk Setup.log' \
        -exec cp {} "$work/failed-round$round-install$i.log" \; 2>/dev/null || true
      cp "$prefix.err" "$work/failed-round$round-install$i.wine.txt" 2>/dev/null || true
    fi
    WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1 || true
  done
  for prefix in "${prefixes[@]}"; do
    WINEPREFIX=$prefix wineserver -w >/dev/null 2>&1 || true
    rm -rf "$prefix" "$prefix.out" "$prefix.err"
  done
  prefixes=()
  echo "$line"
done
echo "$((rounds * installs - failed)) of $((rounds * installs)) installs ended with 0"
[ "$failed" -eq 0 ]

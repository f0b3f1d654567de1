#!/usr/bin/env bash
# The install benchmark: our setup against an NSIS 3 installer of the same x64 files.
#
# Adds a bulk payload (4 x 3 MiB random, 6 x 1 MiB text, 15 small files, under x64/ and arm64/)
# to the stand-in product, builds the setup with it (-DQV_PRODUCT_FILES) and an NSIS peer with
# `SetCompressor zlib` from the same x64 files, then times quiet install and quiet removal of
# both, alternating, each run in a fresh copy of one Wine prefix:
#   hot:  wineserver already running in the copy;
#   cold: no wineserver in the copy (starting Wine's own processes included); the removal runs
#         after `wineserver -k`, which under Wine stands for a restart.
# Each time is given twice where it differs: inside Wine, taken by a small runner from
# CreateProcess to the program's end, and the whole `wine` command seen from Linux (the
# runner's start in Wine included, and Wine's wait for the program's children).
# Peak memory is the program's peak working set (Wine: the Linux process's VmHWM), polled by the
# runner. The NSIS uninstaller runs in place (`_?=`), since otherwise it hands its work to a copy
# of itself and ends at once.
#
# usage: tools/bench/install_bench.sh [--runs N] [--source <tree>] [--work <folder>]
#   --source: the tree to build our setup from (default: this checkout)
#   --work:   where the builds, the payload and the prefixes go (default: build/install-bench)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/wine-layout.sh"
repo=$(cd "$here/../.." && pwd)
runs=7
source_tree=$repo
work=$repo/build/install-bench
while [ $# -gt 0 ]; do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --source) source_tree=$(cd "$2" && pwd); shift 2 ;;
    --work) work=$(realpath -m "$2"); shift 2 ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
  esac
done

"$repo/scripts/install-deps.sh"
mkdir -p "$work"
build=$work/build
product=$work/product
base=$work/prefix
export WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
unset DISPLAY

copies=()
cleanup() {
  for copy in "${copies[@]}"; do
    WINEPREFIX=$copy wineserver -k >/dev/null 2>&1 || true
    rm -rf "$copy"
  done
  WINEPREFIX=$base wineserver -k >/dev/null 2>&1 || true
  rm -rf "$base" "$base.lock"
}
trap cleanup EXIT

echo "== building our setup from $source_tree"
(cd "$source_tree" && cmake --preset windows -B "$build" -DBUILD_TESTING=OFF -DQV_PRODUCT_FILES= >/dev/null)
cmake --build "$build" -j 4 --target qv_payload_archive >/dev/null

# The bulk payload: the same kinds of files for both processors, made afresh each run.
text_file() { # <bytes> <seed>
  awk -v size="$1" -v seed="$2" 'BEGIN {
    srand(seed)
    n = split("RamDisk volume driver service policy the of and to a in is that for it with as was " \
              "on be by at this from or which memory disk image saved copy sample usage folder", w, " ")
    for (done = 0; done < size; done += length(line)) {
      line = ""
      for (i = 0; i < 12; i++) line = line w[int(rand() * n) + 1] " "
      line = line "\n"
      if (done + length(line) > size) line = substr(line, 1, size - done)
      printf "%s", line
    }
  }'
}
rm -rf "$product"
cp -a "$build/payload/files" "$product"
for arch in x64 arm64; do
  bulk=$product/$arch/Bulk
  mkdir -p "$bulk/small"
  for i in 1 2 3 4; do head -c $((3 << 20)) /dev/urandom >"$bulk/random-$i.bin"; done
  for i in 1 2 3 4 5 6; do text_file $((1 << 20)) "$i$arch" >"$bulk/text-$i.txt"; done
  for i in $(seq 1 15); do text_file $((i * 700)) "small$i$arch" >"$bulk/small/note-$i.txt"; done
done
(cd "$source_tree" && cmake --preset windows -B "$build" -DBUILD_TESTING=OFF -DQV_PRODUCT_FILES="$product" >/dev/null)
cmake --build "$build" -j 4 --target QuolixRamDiskSetup >/dev/null
ours=$build/setup/QuolixRamDiskSetup.exe

echo "== building the runner and the NSIS peer"
x86_64-w64-mingw32-g++-posix -O2 -municode -static -o "$work/runner.exe" "$here/install_bench_runner.cpp" -lpsapi
cat >"$work/peer.nsi" <<EOF
Unicode true
Target amd64-unicode
SetCompressor zlib
Name "Quolix RamDisk Peer"
OutFile "$work/peer-setup.exe"
InstallDir "\$PROGRAMFILES64\\Quolix RamDisk Peer"
RequestExecutionLevel admin
Section
  SetRegView 64
  SetOutPath "\$INSTDIR"
  File /r "$product/x64/*"
  WriteUninstaller "\$INSTDIR\\uninstall.exe"
  WriteRegStr HKLM "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\QuolixRamDiskPeer" "DisplayName" "Quolix RamDisk Peer"
  WriteRegStr HKLM "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\QuolixRamDiskPeer" "UninstallString" "\$INSTDIR\\uninstall.exe"
SectionEnd
Section Uninstall
  SetRegView 64
  RMDir /r "\$INSTDIR"
  DeleteRegKey HKLM "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\QuolixRamDiskPeer"
SectionEnd
EOF
makensis -V1 "$work/peer.nsi"
peer=$work/peer-setup.exe
printf 'ours %s bytes, NSIS peer %s bytes\n' "$(stat -c %s "$ours")" "$(stat -c %s "$peer")"

echo "== making the Wine prefix"
"$repo/scripts/wine-prefix.sh" "$base"

ours_install='C:\QuolixRamDiskSetup.exe --quiet'
ours_remove='"C:\Program Files\Quolix RamDisk\QuolixRamDiskSetup.exe" --uninstall --quiet'
peer_install='C:\peer-setup.exe /S'
peer_remove='"C:\Program Files\Quolix RamDisk Peer\uninstall.exe" /S _?=C:\Program Files\Quolix RamDisk Peer'

results=$work/results.txt
: >"$results"
failures=0

# run <prefix> <command line> -> "exit inner_ms peak_kib outer_ms": inner is the runner's time
# inside Wine, outer that of the whole `wine` command seen from Linux.
run() {
  local prefix=$1 command=$2 out start end
  start=$(date +%s%N)
  out=$(WINEPREFIX=$prefix wine "$work/runner.exe" "$command" </dev/null 2>/dev/null | tr -d '\r')
  end=$(date +%s%N)
  sed -E "s/exit=([0-9]+) ms=([0-9.]+) peak_kib=([0-9]+)/\1 \2 \3 $(((end - start) / 1000000))/" <<<"$out"
}

# one <ours|peer> <hot|cold> <run number>: install then remove in a fresh prefix copy.
one() {
  local who=$1 temperature=$2 number=$3 copy installer install remove got code
  copy=$(mktemp -d "$work/run.XXXXXX")
  copies+=("$copy")
  cp -a "$base/." "$copy/"
  if [ "$who" = ours ]; then
    installer=$ours install=$ours_install remove=$ours_remove
  else
    installer=$peer install=$peer_install remove=$peer_remove
  fi
  cp "$installer" "$copy/drive_c/"
  if [ "$temperature" = hot ]; then
    WINEPREFIX=$copy wineserver -p </dev/null >/dev/null 2>&1
    WINEPREFIX=$copy wine cmd /c exit </dev/null >/dev/null 2>&1
  fi
  for step in install remove; do
    if [ "$step" = remove ] && [ "$temperature" = cold ]; then
      WINEPREFIX=$copy wineserver -k >/dev/null 2>&1 || true
      WINEPREFIX=$copy wineserver -w >/dev/null 2>&1 || true
    fi
    local command=$install
    [ "$step" = remove ] && command=$remove
    got=$(run "$copy" "$command")
    code=${got%% *}
    if [ -z "$got" ] || [ "$code" != 0 ]; then
      failures=$((failures + 1))
      echo "run $number: $who $temperature $step ended with '${got:-nothing}'" >&2
      find "$copy/drive_c/users" -name 'Quolix RamDisk Setup.log' -exec cp {} "$work/failed-$who-$temperature-$step-$number.log" \; 2>/dev/null || true
    fi
    echo "$who $temperature $step $got" >>"$results"
  done
  WINEPREFIX=$copy wineserver -k >/dev/null 2>&1 || true
  WINEPREFIX=$copy wineserver -w >/dev/null 2>&1 || true
  rm -rf "$copy"
  copies=("${copies[@]/$copy/}")
}

echo "== $runs runs, alternating; load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
for number in $(seq 1 "$runs"); do
  for temperature in hot cold; do
    if [ $((number % 2)) = 1 ]; then order="ours peer"; else order="peer ours"; fi
    for who in $order; do one "$who" "$temperature" "$number"; done
  done
  printf '.'
done
echo
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"

# Medians of the runs that ended with 0: hot by the time inside Wine and by the whole `wine`
# command, cold by the whole command.
awk '
  $4 == 0 { key = $1 " " $2 " " $3; k = ++n[key]; inner[key, k] = $5; kib[key, k] = $6; outer[key, k] = $7 }
  function median(arr, key, count,   i, j, t, v) {
    for (i = 1; i <= count; i++) v[i] = arr[key, i]
    for (i = 2; i <= count; i++) for (j = i; j > 1 && v[j - 1] > v[j]; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
    return count % 2 ? v[(count + 1) / 2] : (v[count / 2] + v[count / 2 + 1]) / 2
  }
  function row(label, arr, temp, step, scale, unit,   a, b, x, y) {
    a = "ours " temp " " step; b = "peer " temp " " step
    if (!n[a] || !n[b]) return
    x = median(arr, a, n[a]) / scale; y = median(arr, b, n[b]) / scale
    printf "%-40s %9.2f %-3s %9.2f %-3s %6.2f\n", label, x, unit, y, unit, x / y
  }
  END {
    printf "%-40s %13s %13s %6s\n", "(medians)", "ours", "NSIS zlib", "ratio"
    row("quiet install, hot, inside Wine", inner, "hot", "install", 1000, "s")
    row("quiet install, hot, whole wine command", outer, "hot", "install", 1000, "s")
    row("quiet install, cold, whole wine command", outer, "cold", "install", 1000, "s")
    row("quiet removal, hot, inside Wine", inner, "hot", "remove", 1000, "s")
    row("quiet removal, hot, whole wine command", outer, "hot", "remove", 1000, "s")
    row("quiet removal, cold, whole wine command", outer, "cold", "remove", 1000, "s")
    row("peak memory, install, hot", kib, "hot", "install", 1024, "MiB")
    row("peak memory, install, cold", kib, "cold", "install", 1024, "MiB")
    row("peak memory, removal, hot", kib, "hot", "remove", 1024, "MiB")
  }' "$results"
echo "every run: $results"
if [ "$failures" -gt 0 ]; then
  echo "$failures runs did not end with 0; their logs are in $work" >&2
  exit 1
fi

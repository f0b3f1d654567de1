#!/usr/bin/env bash
# Builds the setup program with the stand-in payload and runs it quietly under Wine in a
# throwaway prefix, then shows its log and exit code.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)" --target QuolixRamDiskSetup

prefix=$(mktemp -d /tmp/quolix-demo.XXXXXX)
trap 'WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1 || true; rm -rf "$prefix"' EXIT
echo "making a Wine prefix in $prefix"
scripts/wine-prefix.sh "$prefix/wine"
export WINEPREFIX=$prefix/wine WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
cp build/windows/setup/QuolixRamDiskSetup.exe "$WINEPREFIX/drive_c/"

run() {
  echo
  echo "> QuolixRamDiskSetup.exe $*"
  # Seen from Linux a Wine program's exit code is cut to 8 bits: read it inside Wine.
  wine cmd /c "C:\\QuolixRamDiskSetup.exe $* & echo exit code %errorlevel%" 2>/dev/null | tr -d "\r" || true
}
run --quiet
run --quiet --language=de --no-path

echo
echo "what was installed:"
ls "$WINEPREFIX/drive_c/Program Files/Quolix RamDisk"
wine sc query QuolixRamDiskService 2>/dev/null | tr -d '\r' || true

log=$(find "$WINEPREFIX/drive_c/users" -name 'Quolix RamDisk Setup.log' | head -n 1)
echo
echo "the setup log ($log):"
cat "$log"

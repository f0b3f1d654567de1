#!/usr/bin/env bash
# Builds the setup program with the stand-in payload and, in a throwaway Wine prefix, installs
# the product quietly, shows what the install changed, removes it quietly again with the copy
# that Programs and Features runs, and shows what is left compared with the machine before.
set -euo pipefail
. "$(dirname "$(readlink -f "$0")")/wine-layout.sh"
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)" --target QuolixRamDiskSetup

prefix=$(mktemp -d /tmp/quolix-demo.XXXXXX)
trap 'WINEPREFIX=$prefix/wine wineserver -k >/dev/null 2>&1 || true; rm -rf "$prefix"' EXIT
echo "making a Wine prefix in $prefix"
scripts/wine-prefix.sh "$prefix/wine"
export WINEPREFIX=$prefix/wine WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
cp build/windows/setup/QuolixRamDiskSetup.exe "$WINEPREFIX/drive_c/"
installed='C:\Program Files\Quolix RamDisk'

run() {
  echo
  echo "> $*"
  # Seen from Linux a Wine program's exit code is cut to 8 bits: read it inside Wine. Quotes do
  # not pass from here through wine to cmd, so the command goes through a batch file.
  printf '@echo off\r\n%s\r\necho exit code %%errorlevel%%\r\n' "$*" >"$WINEPREFIX/drive_c/qv-demo.cmd"
  wine cmd /c 'C:\qv-demo.cmd' 2>/dev/null | tr -d "\r" || true
  rm -f "$WINEPREFIX/drive_c/qv-demo.cmd"
}

# Keys that Wine and Windows change by themselves while programs run (Wine makes a device
# class's key with its first device; Windows has them all).
churn='^key HK(LM|CU)\\(Software\\Wine|System\\CurrentControlSet\\Control\\(DeviceClasses|Class\\\{[^\\]*\}$)|Software\\Microsoft\\Windows\\CurrentVersion\\(Explorer|Wintrust)|Software\\Microsoft\\Windows NT\\CurrentVersion\\NetworkCards)'

# What the machine holds where the setup writes: files and folders, registry keys, the machine
# PATH and the start-up entries. Every Wine process is ended first, so that the registry is on
# disk.
snapshot() {
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
  local c="$WINEPREFIX/drive_c"
  {
    (cd "$c" && find "Program Files" "ProgramData" "windows/inf" "windows/system32/drivers" \
       users/*/Desktop users/*/AppData/Roaming/Microsoft/Windows/"Start Menu" -mindepth 1 2>/dev/null || true) |
      grep -v '^ProgramData/Quolix Standin' | sed -e 's|/|\\|g' -e 's|^|file C:\\|' || true
    for hive in system user; do
      awk -v hive="$hive" '
        /^\[/ { key = $0; sub(/\] [0-9]+$/, "", key); sub(/^\[/, "", key); gsub(/\\\\/, "\\", key)
                # A key and every key above it: the file lists only keys with values or none below.
                n = split(key, parts, "\\"); path = hive == "system" ? "HKLM" : "HKCU"
                for (i = 1; i <= n; i++) { path = path "\\" parts[i]; print "key " path }
                next }
        key ~ /Session Manager\\Environment$/ && /^"Path"=/ { print "value PATH " $0 }
        key ~ /CurrentVersion\\Run$/ { print "value Run " $0 }' "$WINEPREFIX/$hive.reg"
    done
  } | { grep -v -i -E "$churn" || true; } | sort -u
}

# The lines of the second snapshot that the first one lacks ("+") and the other way round ("-").
changes() {
  local lines
  lines=$(diff <(echo "$1") <(echo "$2") | sed -n -e 's/^> /  + /p' -e 's/^< /  - /p' || true)
  if [ -z "$lines" ]; then echo "  nothing"; else echo "$lines"; fi
}

before=$(snapshot)
run 'C:\QuolixRamDiskSetup.exe --quiet'
installed_state=$(snapshot)
echo
echo "what the install changed:"
changes "$before" "$installed_state"

run "\"$installed\\QuolixRamDiskSetup.exe\" --uninstall --quiet --remove-data"
# The installed copy removes itself and its folder about two seconds after it has ended.
for _ in $(seq 1 50); do
  [ -e "$WINEPREFIX/drive_c/Program Files/Quolix RamDisk" ] || break
  sleep 0.2
done
after=$(snapshot)
echo
echo "what is left of it, compared with the machine before the install:"
changes "$before" "$after"
echo "  (under Wine: the service's data folder is set aside, not deleted, since Wine reports the"
echo "  Unix user as its owner; Wine copies the driver's INF under its own name, not as the"
echo "  oem*.inf that the removal looks for; the driver's own service entry and file stay)"

log=$(find "$WINEPREFIX/drive_c/users" -name 'Quolix RamDisk Setup.log' | head -n 1)
echo
echo "the setup log ($log):"
cat "$log"

#!/usr/bin/env bash
# The shipped programs name no file of the machine that built and tests them: no Linux font
# folder, no path on Wine's Z: drive (on a Windows a Z: drive is anyone's share or stick).
# usage: test_machine_paths_test.sh <mingw tool prefix> <program>...
set -uo pipefail
tools=$1
shift
failures=0
for program in "$@"; do
  found=$({ "${tools}strings" -a "$program"; "${tools}strings" -a -el "$program"; } |
    grep -E '/usr/share/fonts|Z:[\\/][A-Za-z]{3}')
  if [ -n "$found" ]; then
    echo "FAIL $(basename "$program"): $found"
    failures=$((failures + 1))
  fi
done
exit $((failures > 0))

#!/usr/bin/env bash
# The files that the tests' copies of the prefix share with it by hard links (wine-run.sh) are
# as they were when the prefix was made: a program that wrote into one would have changed every
# other test's copy.
# usage: wine_prefix_shared_test.sh <prefix-folder>
set -u
prefix=$1
[ -s "$prefix.shared" ] || { echo "FAILED: no list of shared files beside $prefix"; exit 1; }
changed=$(cut -f1 "$prefix.shared" | (cd "$prefix" && tr '\n' '\0' | xargs -0 -r stat --printf '%n\t%.10Y\t%s\n' 2>&1) |
  grep -vxF -f - "$prefix.shared")
if [ -n "$changed" ]; then
  echo "FAILED: shared files of the prefix changed or went (listed as they were):"
  printf '%s\n' "$changed"
  exit 1
fi
echo "the $(wc -l <"$prefix.shared") files the copies share are unchanged"

#!/usr/bin/env bash
# The layering check on small trees of its own: each case plants one include in one file and
# expects the check to pass, or to fail naming that file and line.
set -euo pipefail
check="$(cd "$(dirname "$0")/../.." && pwd)/scripts/check-layers.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# file | include line | expected ("pass" or "fail")
cases=(
  'toolkit/a.cpp|#include "common/x.h"|pass'
  'toolkit/a.cpp|#include "b.h"|pass'
  'toolkit/a.cpp|#include "system/x.h"|fail'
  'toolkit/a.cpp|#include "ui/x.h"|fail'
  'toolkit/a.cpp|#  include  "../ui/x.h"|fail'
  'common/a.h|#include "setup/window/x.h"|fail'
  'system/a.cpp|#include "ui/x.h"|fail'
  'driver/a.cpp|#include "../setup/x.h"|fail'
  'protocol/a.cpp|#include "setup/x.h"|fail'
  'protocol/a.cpp|#include "system/x.h"|pass'
  'protocol/a.cpp|#include "generated.inc"|pass'
  'protocol/a.cpp|// #include "ui/x.h"|pass'
  'ui/a.cpp|#include "toolkit/x.h"|pass'
  'ui/a.cpp|#include "setup/x.h"|fail'
  'setup/a.cpp|#include "system/x.h"|pass'
  'setup/a.cpp|#include "ui/x.h"|fail'
  'setup/a.cpp|#include "toolkit/x.h"|fail'
  'setup/a.cpp|#include "window/x.h"|pass'
  'setup/window/a.cpp|#include "ui/x.h"|pass'
  'setup/window/a.cpp|#include "../../ui/x.h"|pass'
  'setup/window/a.cpp|#include "toolkit/x.h"|pass'
  'ui/a.cpp|#include "tools/snapshot/x.h"|fail'
  'system/a.cpp|#include "tests/x.h"|fail'
)

failures=0
n=0
for c in "${cases[@]}"; do
  IFS='|' read -r file line want <<<"$c"
  n=$((n + 1))
  tree="$work/$n"
  for f in common system driver protocol toolkit ui setup/window; do
    mkdir -p "$tree/$f"
    printf '#pragma once\n' >"$tree/$f/x.h"
  done
  printf '#pragma once\n' >"$tree/toolkit/b.h"
  mkdir -p "$tree/$(dirname "$file")"
  printf '// first line\n%s\n' "$line" >"$tree/$file"
  set +e
  out=$("$check" "$tree" 2>&1)
  rc=$?
  set -e
  if [ "$want" = pass ] && [ $rc -ne 0 ]; then
    echo "FAIL: $file with '$line' should pass; got:"$'\n'"$out"
    failures=$((failures + 1))
  elif [ "$want" = fail ] && { [ $rc -ne 1 ] || ! grep -qF "$file:2: includes" <<<"$out"; }; then
    echo "FAIL: $file with '$line' should fail at $file:2; got (rc $rc):"$'\n'"$out"
    failures=$((failures + 1))
  fi
done
echo "$((n - failures)) of $n cases as expected"
[ $failures -eq 0 ]

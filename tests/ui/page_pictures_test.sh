#!/usr/bin/env bash
# Draws every page picture of the list again and compares it with the checked-in file; names
# each page that differs and leaves a picture of the difference in the output folder.
# usage: page_pictures_test.sh <snapshot tool> <pages.list> <pictures folder> <output folder>
set -uo pipefail
snapshot=$1 list=$2 pictures=$3 out=$4
rm -rf "$out"
mkdir -p "$out"
differing=()
count=0
page() {
  local name=$1
  shift
  count=$((count + 1))
  if ! "$snapshot" --scene=setup "$@" --compare="$pictures/$name.png" "$out/$name-difference.png"; then
    differing+=("$name")
  fi
}
# shellcheck source=../../tools/snapshot/pages.list
source "$list"
if [ ${#differing[@]} -gt 0 ]; then
  echo "${#differing[@]} of $count page pictures differ from what the build draws:"
  printf '  %s\n' "${differing[@]}"
  echo "the differences are in $out; scripts/render-pages.sh draws the pictures again"
  exit 1
fi
echo "all $count page pictures match"

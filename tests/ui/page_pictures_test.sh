#!/usr/bin/env bash
# Draws every page picture of the list again and compares it with the checked-in file; names
# each page that differs and leaves a picture of the difference in the output folder. Every
# other file of the pictures folder must be a screenshot that a window scenario test takes
# (a "window-..." name in the scenario tests' sources).
# usage: page_pictures_test.sh <snapshot tool> <pages.list> <pictures folder> <output folder>
#        <scenario tests folder>
set -uo pipefail
snapshot=$1 list=$2 pictures=$3 out=$4 scenarios=$5
rm -rf "$out"
mkdir -p "$out"
differing=()
count=0
# A set, not a list piped to `grep -q`: grep ends at the first match, and the writer of the rest
# of the list then fails with SIGPIPE, which pipefail reports as "not found".
declare -A drawn=()
page() {
  local name=$1
  shift
  count=$((count + 1))
  drawn["$name.png"]=1
  if ! "$snapshot" --scene=setup "$@" --compare="$pictures/$name.png" "$out/$name-difference.png"; then
    differing+=("$name")
  fi
}
# shellcheck source=../../tools/snapshot/pages.list
source "$list"
taken=$(grep -ho '"window-[^"]*"' "$scenarios"/*_scenario_test.cpp | tr -d '"' | sort -u)
strays=()
for file in "$pictures"/*; do
  name=$(basename "$file")
  if [[ -n ${drawn[$name]:-} ]]; then continue; fi
  if [[ $name == window-*.png ]] && grep -qxF "${name%.png}" <<<"$taken"; then continue; fi
  strays+=("$name")
done
if [ ${#strays[@]} -gt 0 ]; then
  echo "${#strays[@]} files in $pictures are drawn by no tool and taken by no scenario test:"
  printf '  %s\n' "${strays[@]}"
fi
if [ ${#differing[@]} -gt 0 ]; then
  echo "${#differing[@]} of $count page pictures differ from what the build draws:"
  printf '  %s\n' "${differing[@]}"
  echo "the differences are in $out; scripts/render-pages.sh draws the pictures again"
  exit 1
fi
[ ${#strays[@]} -gt 0 ] && exit 1
echo "all $count page pictures match"

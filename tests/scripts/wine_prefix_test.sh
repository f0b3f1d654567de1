#!/usr/bin/env bash
# A prefix of ours keeps everything a test plants in a profile folder inside the prefix: no link
# under drive_c/users leads out of it, and the menu builder never runs.
# usage: wine_prefix_test.sh <prefix-folder>
set -u
prefix=$1
failed=0
fail() { echo "FAILED: $*"; failed=1; }

for user in "$prefix"/drive_c/users/*/; do
  while IFS= read -r link; do
    fail "$link is a link to $(readlink "$link")"
  done < <(find "$user" -type l)
done
for name in Desktop Documents Downloads Music Pictures Videos; do
  for user in "$prefix"/drive_c/users/*/; do
    [ "$(basename "$user")" = Public ] && continue
    [ -d "$user$name" ] && [ ! -L "$user$name" ] || fail "$user$name is not a folder of the prefix"
  done
done
grep -q '^"winemenubuilder.exe"=""' "$prefix/user.reg" || fail "the menu builder is not turned off in $prefix/user.reg"

[ $failed -eq 0 ] && echo "the prefix keeps its profile folders to itself"
exit $failed

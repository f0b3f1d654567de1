# Sourced by the scripts that run a test in a copy of a ready Wine prefix.
#
# copy_prefix <ready prefix> <folder>: makes the folder <folder>.XXXXXX, a copy of the prefix,
# and names it in $prefix_copy. The copy shares Wine's own libraries, programs and fonts with
# the prefix by hard links (the list wine-prefix.sh makes, <prefix>.shared, which the copy
# gets too) and has copies of everything else. On failure it says why and removes what it made.
# remove_prefix_copy: removes the copy and what was made with it; Wine must be done in it.
copy_prefix() {
  local base=$1 template=$2 server copied
  prefix_aside=()
  # Wine knows a prefix by its folder's device and inode number, and a wineserver that
  # outlived the removal of its prefix (a run stopped by force) serves the next folder that
  # gets that number: its programs would run in that other prefix's registry. Such a folder
  # stays aside, unused, until the copy is removed, and another is made.
  while :; do
    prefix_copy=$(mktemp -d "$template.XXXXXX") || { rm -rf "${prefix_aside[@]}"; return 1; }
    server=$(stat -c 'server-%D-' "$prefix_copy")$(printf '%x' "$(stat -c %i "$prefix_copy")")
    compgen -G "/tmp/wine-*/$server/socket" >/dev/null ||
      compgen -G "/tmp/.wine-$(id -u)/$server/socket" >/dev/null || break
    prefix_aside+=("$prefix_copy")
  done
  # Tests that run in the prefix itself may be using it meanwhile: its wineserver saves the
  # registry through a file reg<hex>.tmp that it renames (not copied), and a program's
  # temporary file or folder may go while the copy is made, which is then one the copy does
  # not need either: whatever cp says of a path that is no longer there is no failure.
  # find's own errors go to the captured text (fd 3), not into its list of files to copy.
  copied=$(
    exec 3>&1
    if [ -s "$base.shared" ]; then
      cp -al "$base/." "$prefix_copy/" 2>&1
      rm -f "$prefix_copy"/reg*.tmp
      cd "$base" 2>&1 && find . -type f ! -path './reg*.tmp' -printf '%P\n' 2>&3 | grep -vxF -f <(cut -f1 "$base.shared") |
        tr '\n' '\0' | xargs -0 -r cp -a --remove-destination --parents -t "$prefix_copy" 2>&1
    else
      cp -a "$base/." "$prefix_copy/" 2>&1
    fi
  )
  copied=$(printf '%s\n' "$copied" | grep -vE "^(cp|find): .*: No such file or directory$" | grep .)
  if [ -n "$copied" ] || [ ! -f "$prefix_copy/system.reg" ]; then
    echo "cannot copy the Wine prefix $base: $copied" >&2
    remove_prefix_copy
    return 1
  fi
  [ ! -s "$base.shared" ] || cp "$base.shared" "$prefix_copy.shared" || { remove_prefix_copy; return 1; }
}

remove_prefix_copy() {
  rm -rf "$prefix_copy" "$prefix_copy.lock" "$prefix_copy.shared" "${prefix_aside[@]}"
}

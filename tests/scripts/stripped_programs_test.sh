#!/usr/bin/env bash
# The shipped programs as built: no debug sections and no symbol table, nothing left for strip
# to take but the signature (and, within 2 %, the debug link), and one .gnu_debuglink naming
# the debug file beside the program, from which gdb reads the program's symbols and lines.
# usage: stripped_programs_test.sh <mingw tool prefix> <program>...
set -uo pipefail
tools=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL $program: $*"
  failures=$((failures + 1))
}

for program in "$@"; do
  name=$(basename "$program")
  sections=$("${tools}objdump" -h "$program" | awk '$1 ~ /^[0-9]+$/ { print $2 }')
  debug_sections=$(grep -c '^\.debug_' <<<"$sections")
  links=$(grep -cx '\.gnu_debuglink' <<<"$sections")
  [ "$debug_sections" = 0 ] || fail "$debug_sections .debug_ sections"
  [ "$links" = 1 ] || fail "$links .gnu_debuglink sections"
  "${tools}nm" "$program" 2>&1 | grep -q 'no symbols' || fail "keeps a symbol table"

  linked=$("${tools}objdump" --dwarf=links "$program" | sed -n 's/^ *Separate debug info file: //p')
  [ "$linked" = "$name.debug" ] || fail "names the debug file '$linked', not $name.debug"
  [ -s "$program.debug" ] || fail "no debug file beside it"

  "${tools}strip" -o "$work/$name" "$program"
  size=$(stat -c %s "$program")
  stripped=$(stat -c %s "$work/$name")
  # strip drops the Authenticode signature too, which a small signed program is mostly made of.
  signature=$("${tools}objdump" -p "$program" | awk '/Security Directory/ { print $4 }')
  unsigned=$((size - 16#${signature:-0}))
  [ $((unsigned * 100)) -le $((stripped * 102)) ] || fail "$size bytes ($unsigned without the signature), $stripped stripped"
  echo "$name: $size bytes, strip gives $stripped; debug file $(stat -c %s "$program.debug") bytes"

  # The entry point by name, and the C runtime's start-up by its source line: both only from
  # the debug file, found by the link (the program alone in a folder gives neither).
  entry=$("${tools}objdump" -f "$program" | sed -n 's/^start address //p')
  has_start_up=0
  "${tools}nm" "$program.debug" | grep -q ' mainCRTStartup$' && has_start_up=1
  ask=(-batch -ex "info symbol $entry")
  [ $has_start_up = 1 ] && ask+=(-ex "info line mainCRTStartup")
  read_back=$("${tools}gdb" "${ask[@]}" "$program" 2>&1)
  grep -Eq "^[A-Za-z_][A-Za-z0-9_@]* in section \.text" <<<"$read_back" ||
    fail "gdb does not name the entry point $entry: $read_back"
  if [ $has_start_up = 1 ]; then
    grep -Eq '^Line [0-9]+ of ".*crtexe\.c"' <<<"$read_back" || fail "gdb has no line of mainCRTStartup: $read_back"
  fi
  mkdir -p "$work/alone"
  cp "$program" "$work/alone/$name"
  alone=$("${tools}gdb" -batch -ex "info symbol $entry" "$work/alone/$name" 2>&1)
  grep -q "No symbol matches" <<<"$alone" || fail "gdb names the entry point without the debug file: $alone"
  rm -rf "$work/alone" "$work/$name"
done

[ "$failures" = 0 ] && echo "all $# programs stripped, with their debug files"
[ "$failures" = 0 ]

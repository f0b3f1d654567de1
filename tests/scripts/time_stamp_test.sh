#!/usr/bin/env bash
# The test build's signature of a program and its time stamp, as osslsigncode verifies them
# with the test roots: both valid, still valid after the signer's certificate has expired (what
# the time stamp is for), and one changed byte, of the program or of the time stamp, fails them.
# usage: time_stamp_test.sh <mingw tool prefix> <test certificates folder> <program>
set -uo pipefail
tools=$1 certificates=$2 program=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}

verify() { # <file> [osslsigncode options...]
  local file=$1
  shift
  osslsigncode verify -CAfile "$certificates/signer-root.pem" -TSA-CAfile "$certificates/time-stamp-root.pem" \
    "$@" -in "$file" 2>&1
}

# changed <offset> <name>: a copy of the program with the byte at the offset inverted.
changed() {
  cp "$program" "$work/$2"
  local byte
  byte=$(od -An -tu1 -j "$1" -N1 "$program" | tr -d ' ')
  printf "$(printf '\\%03o' $((255 - byte)))" | dd of="$work/$2" bs=1 seek="$1" conv=notrunc status=none
  echo "$work/$2"
}

output=$(verify "$program")
rc=$?
grep -E 'Timestamp time|Timestamp Server Signature|^Signature verification' <<<"$output"
[ $rc = 0 ] || fail "the signature does not verify: $output"
grep -q '^Timestamp Server Signature verification: ok' <<<"$output" || fail "no valid time stamp"
grep -q '^Signature verification: ok' <<<"$output" || fail "no valid signature"

# A year after the signer's certificate has expired.
expiry=$(openssl x509 -in "$certificates/signer.pem" -noout -enddate | sed 's/^notAfter=//')
later=$(($(date -d "$expiry" +%s) + 365 * 24 * 3600))
verify "$program" -time "$later" >"$work/later.txt" || fail "the time-stamped signature fails after the certificate expired: $(cat "$work/later.txt")"

# The byte of the code at the start of the first section, and one of the time stamp's serial
# number, which its authority signed (the program's own signature does not cover it).
code_at=$((16#$("${tools}objdump" -h "$program" | awk '$1 == "0" { print $6; exit }')))
serial=$(sed -n 's/^Timestamp serial number: //p' <<<"$output")
[ -n "$serial" ] || fail "no time stamp serial number"
serial_at=$(perl -0777 -ne 'BEGIN { $serial = pack("H*", shift) } $at = index($_, $serial); print $at if $at >= 0' \
  "$serial" "$program")
[ -n "$serial_at" ] || fail "the serial number $serial is not in the file"
# Its last byte: any value there is still a number (a changed first byte may break its encoding).
serial_at=$((${serial_at:-0} + ${#serial} / 2 - 1))

# A changed byte of the code fails the signature at once. A changed time stamp fails itself;
# osslsigncode then judges the signature by today's date, so it fails once the certificate has
# expired, as an unstamped signature does.
# what | offset | the line of the verification that must fail | when
cases=(
  "a byte of the code|$code_at|^Signature verification: failed|now"
  "a byte of the time stamp|$serial_at|^Timestamp Server Signature verification: failed|later"
)
for c in "${cases[@]}"; do
  IFS='|' read -r what offset expected when <<<"$c"
  copy=$(changed "$offset" "changed.exe")
  grep -Eq "$expected" <<<"$(verify "$copy")" || fail "$what changed (offset $offset): no '$expected'"
  at=()
  [ "$when" = later ] && at=(-time "$later")
  got=$(verify "$copy" "${at[@]}")
  rc=$?
  [ $rc != 0 ] || fail "$what changed (offset $offset) still verifies ($when): $got"
  echo "$what changed at offset $offset: fails ($when, exit $rc)"
done

[ "$failures" = 0 ] && echo "signature and time stamp verify; changed bytes fail"
[ "$failures" = 0 ]

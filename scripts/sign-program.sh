#!/usr/bin/env bash
# Signs a Windows program in place with an Authenticode signature (SHA-256), time-stamped so
# that it still verifies after the certificate has expired.
# usage: sign-program.sh [--time-stamp-server <url> | --test-time-stamp <certificates.pem> <key>]
#                        <certificates.pem> <key> <program.exe>
# --time-stamp-server asks an RFC 3161 time-stamp server; --test-time-stamp lets osslsigncode
# itself stamp with a test authority's certificate and key. A password of the key comes from
# the environment variable QV_SIGN_PASSWORD; it is handed to osslsigncode through a pipe, never
# on a command line.
set -euo pipefail
time_stamp=()
case ${1:-} in
  --time-stamp-server) time_stamp=(-ts "$2"); shift 2 ;;
  --test-time-stamp) time_stamp=(-TSA-certs "$2" -TSA-key "$3"); shift 3 ;;
esac
certificates=$1 key=$2 program=$3
signed=$(mktemp "$program.signing.XXXXXX")
trap 'rm -f "$signed"' EXIT
rm -f "$signed"
arguments=(sign -certs "$certificates" -key "$key" -h sha256 -n "Quolix RamDisk" "${time_stamp[@]}"
           -in "$program" -out "$signed")
if [ -n "${QV_SIGN_PASSWORD:-}" ]; then
  osslsigncode "${arguments[@]}" -readpass <(printf '%s' "$QV_SIGN_PASSWORD") >/dev/null
else
  osslsigncode "${arguments[@]}" >/dev/null
fi
mv -f "$signed" "$program"

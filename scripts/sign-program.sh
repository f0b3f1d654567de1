#!/usr/bin/env bash
# Signs a Windows program in place with an Authenticode signature (SHA-256).
# usage: sign-program.sh <certificates.pem> <key> <program.exe>
# A password of the key comes from the environment variable QV_SIGN_PASSWORD; it is handed to
# osslsigncode through a pipe, never on a command line.
set -euo pipefail
certificates=$1 key=$2 program=$3
signed=$(mktemp "$program.signing.XXXXXX")
trap 'rm -f "$signed"' EXIT
rm -f "$signed"
arguments=(sign -certs "$certificates" -key "$key" -h sha256 -n "Quolix RamDisk" -in "$program" -out "$signed")
if [ -n "${QV_SIGN_PASSWORD:-}" ]; then
  osslsigncode "${arguments[@]}" -readpass <(printf '%s' "$QV_SIGN_PASSWORD") >/dev/null
else
  osslsigncode "${arguments[@]}" >/dev/null
fi
mv -f "$signed" "$program"

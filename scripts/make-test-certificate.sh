#!/usr/bin/env bash
# Makes a test certificate: a root of its own and a signer under it, so that a test can trust
# the root in its prefix the way Windows trusts a publisher's root. Never for release.
# usage: make-test-certificate.sh <folder> <name> [code-signing | time-stamping]
# Writes <name>-root.cer (DER, to trust), <name>-root.pem, <name>.pem (the signer and the root)
# and <name>.key. A time-stamping certificate is that of a test time-stamp authority (RFC 3161
# wants its one extended key usage critical).
set -euo pipefail
name=$2
purpose=${3:-code-signing}
case $purpose in
  code-signing) usage="extendedKeyUsage=codeSigning" ;;
  time-stamping) usage="extendedKeyUsage=critical,timeStamping" ;;
  *) echo "unknown purpose $purpose" >&2; exit 2 ;;
esac
mkdir -p "$1"
folder=$(realpath "$1")
work=$(mktemp -d "$folder/.$name.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -keyout root.key -out root.pem \
  -subj "/CN=Quolix Test Root ($name)/O=Quolix Test" \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
openssl req -new -newkey rsa:2048 -nodes -keyout signer.key -out signer.csr \
  -subj "/CN=Quolix Test Signer ($name)/O=Quolix Test" 2>/dev/null
printf '%s\n' "basicConstraints=critical,CA:FALSE" "keyUsage=critical,digitalSignature" "$usage" >signer.ext
openssl x509 -req -in signer.csr -CA root.pem -CAkey root.key -CAcreateserial -days 3650 \
  -extfile signer.ext -out signer.pem 2>/dev/null
openssl x509 -in root.pem -outform DER -out root.cer
cat signer.pem root.pem >chain.pem
mv -f root.cer "$folder/$name-root.cer"
mv -f root.pem "$folder/$name-root.pem"
mv -f signer.key "$folder/$name.key"
mv -f chain.pem "$folder/$name.pem"

#!/usr/bin/env bash
# Installs the Debian packages the builds and tests need, when any is missing.
set -euo pipefail
packages=(
  cmake ninja-build g++ clang clang-16 libclang-rt-16-dev clang-format-16 clang-tidy-16 g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
  libz-mingw-w64-dev zlib1g-dev googletest libbenchmark-dev nlohmann-json3-dev libstb-dev
  osslsigncode openssl gdb-mingw-w64 wine wine64 xvfb xauth fonts-dejavu-core fonts-noto-core fonts-noto-cjk unicode-data nsis
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
"${as_root[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"

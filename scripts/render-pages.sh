#!/usr/bin/env bash
# Draws every page picture of tools/snapshot/pages.list into docs/screens with the snapshot tool
# of a host build (the fonts are Debian's, which install-deps.sh fixes).
# usage: render-pages.sh [<host build folder>]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/host}
snapshot=$build/tools/snapshot/snapshot
[ -x "$snapshot" ] || { echo "render-pages: no $snapshot; build the host preset first" >&2; exit 1; }
page() {
  local name=$1
  shift
  "$snapshot" --scene=setup "$@" "docs/screens/$name.png"
}
# shellcheck source=../tools/snapshot/pages.list
source tools/snapshot/pages.list
echo "render-pages: $(grep -c '^page ' tools/snapshot/pages.list) pictures in docs/screens"

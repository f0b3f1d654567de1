#!/usr/bin/env bash
# Checks that the tree's own includes keep its layers:
#   toolkit/ includes only toolkit/ and common/;
#   common/, system/, driver/ and protocol/ never include setup/ or ui/;
#   ui/ never includes setup/;
#   only setup/window/ joins the engine and the window: the rest of setup/ includes no ui/ or toolkit/;
#   the program's folders never include tools/ or tests/.
# A quoted include is taken where the compiler finds it first: beside the including file, else
# from the tree's root; "../" is followed, also to a file that is not there. Prints every offending file:line and fails.
# usage: check-layers.sh [<tree root>]
set -euo pipefail
root=${1:-$(dirname "$0")/..}
cd "$root"

folders=(common system driver protocol toolkit ui setup)
present=()
for f in "${folders[@]}"; do [ -d "$f" ] && present+=("$f"); done
[ ${#present[@]} -gt 0 ] || { echo "check-layers: no source folders under $root" >&2; exit 2; }

find "${present[@]}" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.c' -o -name '*.cpp' -o -name '*.inc' \) -print0 |
  sort -z | xargs -0 awk '
    function normalise(path,   n, parts, out, i, k) {
      n = split(path, parts, "/")
      k = 0
      for (i = 1; i <= n; i++) {
        if (parts[i] == "" || parts[i] == ".") continue
        if (parts[i] == "..") { if (k > 0 && out[k] != "..") k--; else out[++k] = ".."; continue }
        out[++k] = parts[i]
      }
      path = ""
      for (i = 1; i <= k; i++) path = path (i > 1 ? "/" : "") out[i]
      return path
    }
    function exists(path,   line, got) {
      got = (getline line < path)
      if (got >= 0) close(path)
      return got >= 0
    }
    # The layer of a path: its first folder, with setup/window/ apart from the rest of setup/.
    function layer(path) {
      if (path ~ /^setup\/window\//) return "setup/window"
      sub(/\/.*/, "", path)
      return path
    }
    function refused(from, to) {
      if (to !~ /^(common|system|driver|protocol|toolkit|ui|setup|setup\/window|tools|tests)$/) return ""
      if (to == "tools" || to == "tests") return from "/ never includes " to "/"
      if (from == "toolkit" && to != "toolkit" && to != "common") return "toolkit/ includes only toolkit/ and common/"
      if (from ~ /^(common|system|driver|protocol)$/ && (to == "ui" || to ~ /^setup/))
        return from "/ never includes setup/ or ui/"
      if (from == "ui" && to ~ /^setup/) return "ui/ never includes setup/"
      if (from == "setup" && (to == "ui" || to == "toolkit")) return "only setup/window/ joins the engine and the window"
      return ""
    }
    FNR == 1 { dir = FILENAME; if (!sub(/\/[^\/]*$/, "", dir)) dir = "." }
    /^[ \t]*#[ \t]*include[ \t]*"/ {
      name = $0
      sub(/^[ \t]*#[ \t]*include[ \t]*"/, "", name)
      sub(/".*/, "", name)
      beside = normalise(dir "/" name)
      from_root = normalise(name)
      if (exists(beside)) target = beside
      else if (exists(from_root)) target = from_root
      else target = (name ~ /^\.\.?\//) ? beside : from_root
      why = refused(layer(FILENAME), layer(target))
      if (why != "") { printf "%s:%d: includes \"%s\": %s\n", FILENAME, FNR, name, why; bad = 1 }
    }
    END { exit bad }
  ' || { echo "check-layers: wrong includes found" >&2; exit 1; }
echo "check-layers: the layers hold"

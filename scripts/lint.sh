#!/usr/bin/env bash
# clang-format over every C++ file of the tree, then clang-tidy over every source of the tree
# that the Windows build compiles (as the MinGW target, with its headers) and over those that
# only the host build compiles. Any finding fails, and so does finding nothing to check.
# usage: lint.sh [<host build folder>] [<windows build folder>]  (each with compile_commands.json)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
host=$(realpath -m "${1:-build/host}")
windows=$(realpath -m "${2:-build/windows}")
jobs=${QV_LINT_JOBS:-$(nproc)}

mapfile -t files < <(find . \( -path ./build -o -path ./.git -o -path ./tests/fuzz/corpus \) -prune -o \
  \( -name '*.cpp' -o -name '*.h' \) -type f -print | sed 's|^\./||' | sort)
[ ${#files[@]} -ge 100 ] || { echo "lint: only ${#files[@]} C++ files found in $root" >&2; exit 1; }
echo "lint: clang-format over ${#files[@]} files"
clang-format-16 --dry-run --Werror "${files[@]}"

# The tree's own sources in a compile database, one per line.
sources_of() {
  [ -s "$1/compile_commands.json" ] || { echo "lint: no $1/compile_commands.json" >&2; exit 1; }
  python3 - "$1/compile_commands.json" "$root/" <<'EOF'
import json, os, sys
root = sys.argv[2]
seen = set()
for entry in json.load(open(sys.argv[1])):
    path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
    # C sources (the stand-in kernel driver) are left to the compiler: the checks are C++ ones.
    if (path.startswith(root) and not path.startswith(root + "build/") and path.endswith(".cpp")
            and path not in seen):
        seen.add(path)
        print(path)
EOF
}
mapfile -t windows_sources < <(sources_of "$windows")
mapfile -t host_sources < <(sources_of "$host" | grep -vxF -f <(printf '%s\n' "${windows_sources[@]}"))

# The test programs start from headers g++ has precompiled, which clang cannot read: clang-tidy
# reads a copy of each database that includes nothing beforehand, the sources' own includes.
databases=$(mktemp -d)
trap 'rm -rf "$databases"' EXIT
without_pch() {
  mkdir -p "$databases/$2"
  python3 - "$1/compile_commands.json" "$databases/$2/compile_commands.json" <<'EOF'
import json, re, sys
entries = json.load(open(sys.argv[1]))
for entry in entries:
    entry["command"] = re.sub(r" -Winvalid-pch| -include \S*cmake_pch\.hxx", "", entry["command"])
json.dump(entries, open(sys.argv[2], "w"), indent=0)
EOF
}
without_pch "$windows" windows
without_pch "$host" host
[ ${#windows_sources[@]} -ge 50 ] || { echo "lint: only ${#windows_sources[@]} sources in $windows" >&2; exit 1; }
echo "lint: clang-tidy over ${#windows_sources[@]} sources of the Windows build and ${#host_sources[@]} of the host's"

headers="^$root/(common|system|driver|protocol|toolkit|ui|setup|tools|tests)/"
common=(--quiet "--header-filter=$headers" --extra-arg=-Wno-unknown-warning-option
        --extra-arg=-Wno-unused-command-line-argument
        --extra-arg=-U__cpp_concepts --extra-arg=-D__cpp_concepts=202002L --extra-arg=-std=c++2b)
# The analyzer's budget of steps for each function: that of clang's shallow mode, with the deep
# mode's inlining kept. A test body doubles its paths at every EXPECT and spends the default
# budget to the end: the smaller one halves what the analyzer costs.
common+=(--extra-arg=-Xclang --extra-arg=-analyzer-config --extra-arg=-Xclang --extra-arg=max-nodes=75000)
# g++'s own intrinsics headers are not clang's: take libstdc++ and the MinGW headers only.
gcc=/usr/lib/gcc/x86_64-w64-mingw32/12-posix
mingw=(--extra-arg=--target=x86_64-w64-mingw32 --extra-arg=-nostdinc++)
for dir in "$gcc/include/c++" "$gcc/include/c++/x86_64-w64-mingw32" "$gcc/include/c++/backward" \
           /usr/x86_64-w64-mingw32/include; do
  [ -d "$dir" ] || { echo "lint: no $dir" >&2; exit 1; }
  mingw+=("--extra-arg=-isystem$dir")
done

# The matching checks over a few sources of one command line at a time in one unit, the analyzer
# over each source alone (lint_units.py). The units are files outside the tree: the tree's
# configuration is named.
tidy() {
  local database=$1
  shift
  python3 "$root/scripts/lint_units.py" "$database" "$database-units" "$jobs" 6 clang-tidy-16 "${common[@]}" \
    "--config-file=$root/.clang-tidy" "$@"
}
status=0
printf '%s\n' "${windows_sources[@]}" | tidy "$databases/windows" "${mingw[@]}" || status=1
if [ ${#host_sources[@]} -gt 0 ]; then
  printf '%s\n' "${host_sources[@]}" | tidy "$databases/host" || status=1
fi
[ $status = 0 ] || { echo "lint: clang-tidy found problems (above)" >&2; exit 1; }
echo "lint: clean"

#!/usr/bin/env bash
# clang-format (must pass) and clang-tidy (reports) over the C++ files the last commit changed.
# usage: lint.sh <host build folder with compile_commands.json> [<base revision>]
set -euo pipefail
build=$1
base=${2:-HEAD~1}
git rev-parse -q --verify "$base" >/dev/null || { echo "lint: no $base to compare with"; exit 0; }
mapfile -t files < <(git diff --name-only --diff-filter=ACMR "$base" -- '*.cpp' '*.h' | grep -v '^tests/fuzz/corpus/' || true)
[ ${#files[@]} -gt 0 ] || { echo "lint: no C++ files changed"; exit 0; }
echo "lint: ${#files[@]} changed files"
clang-format-16 --dry-run --Werror "${files[@]}"
# Only what the host build compiles can be checked; Windows-only files are left to the compiler.
mapfile -t sources < <(printf '%s\n' "${files[@]}" | grep '\.cpp$' |
  while read -r f; do grep -q "\"file\": \"$(pwd)/$f\"" "$build/compile_commands.json" && echo "$f"; done || true)
if [ ${#sources[@]} -gt 0 ]; then
  clang-tidy-16 -p "$build" --quiet --extra-arg=-Wno-builtin-macro-redefined \
    --extra-arg=-D__cpp_concepts=202002L --extra-arg=-std=c++2b "${sources[@]}" 2>/dev/null | grep -E 'warning:|error:' || true
fi

#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build for some seconds each.
# usage: run-fuzzers.sh <fuzz-build-folder> <seconds>
set -euo pipefail
build=$1 seconds=$2
shopt -s nullglob
found=0
for target in "$build"/tests/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  found=1
  name=$(basename "$target")
  corpus="$build/corpus/$name"
  mkdir -p "$corpus"
  echo "fuzzing $name for ${seconds}s"
  "$target" -max_total_time="$seconds" -print_final_stats=0 "$corpus" 2>"$build/$name.log" ||
    { tail -40 "$build/$name.log"; exit 1; }
done
[ "$found" = 1 ] || echo "no fuzz targets"

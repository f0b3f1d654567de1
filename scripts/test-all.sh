#!/usr/bin/env bash
# Checks the include layers, builds both presets and runs every test: the host build (portable
# code, with and without sanitizers), the libFuzzer targets for a few seconds each, and the
# Windows build under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/check-layers.sh
jobs=$(nproc)

cmake --preset host >/dev/null
cmake --build --preset host -j "$jobs"
scripts/lint.sh build/host

for preset in host host-debug; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs" --target fuzz_targets
scripts/run-fuzzers.sh build/fuzz "${QV_FUZZ_SECONDS:-5}"

cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"
# Window tests no longer share a display; a failed Wine test still runs once more, since a few
# others were seen to fail once, and pass again, on a loaded machine.
ctest --preset windows -j 4 --repeat until-pass:2

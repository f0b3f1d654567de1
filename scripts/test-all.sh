#!/usr/bin/env bash
# Checks the include layers, builds both presets and runs every test: the host build (portable
# code, with and without sanitizers), the libFuzzer targets for a few seconds each, and the
# Windows build under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/check-layers.sh
jobs=$(nproc)

for preset in host host-debug; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs" --output-on-failure
done

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs" --target fuzz_targets
scripts/run-fuzzers.sh build/fuzz "${QV_FUZZ_SECONDS:-5}"

cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"
# Both compile databases exist now: clang-tidy reads the Windows code through the Windows one.
scripts/lint.sh build/host build/windows
# Every scenario case runs in a prefix of its own; a failure is a fault to find, not to retry.
# Most of a case's time is spent waiting on Wine's processes, so at least four run at once.
ctest --preset windows -j "$(( jobs > 4 ? jobs : 4 ))" --output-on-failure

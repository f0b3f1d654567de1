#!/usr/bin/env bash
# Checks the include layers, builds every preset and runs every test: the host build (portable
# code, with and without sanitizers), the libFuzzer targets for a few seconds each, the lint, and
# the Windows build under Wine.
#
# Most of the Windows suite's time is spent waiting on Wine's processes, so it runs first and on
# its own, and everything else (the host builds and suites, the fuzzers, the lint) fills the
# processor beside it at the lowest priority: the scenarios keep the processor time they ask
# for, and their limits hold on a small machine. Each phase's time is printed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/check-layers.sh
jobs=$(nproc)
start=$SECONDS
phases=()
# phase <name> <command...>: runs the command and notes how long it took.
phase() {
  local name=$1 began=$SECONDS
  shift
  "$@" || return
  phases+=("$(printf '%-22s %5d s' "$name" $((SECONDS - began)))")
}
report() { printf '  %s\n' "${phases[@]}"; }

for preset in windows host host-debug fuzz; do
  cmake --preset "$preset" >/dev/null
done
phase "windows build" cmake --build --preset windows -j "$jobs"

# Every scenario case runs in a prefix of its own; a failure is a fault to find, not to retry.
# At least four run at once.
windows_log=build/windows/test-all-suite.log
# The suite notes its own time: the run waits for it only once the work beside it is done.
(
  began=$SECONDS status=0
  ctest --preset windows -j "$(( jobs > 4 ? jobs : 4 ))" --output-on-failure >"$windows_log" 2>&1 &
  suite=$!
  trap 'kill "$suite" 2>/dev/null' TERM
  wait "$suite" || status=$?
  echo $((SECONDS - began)) >"$windows_log.seconds"
  exit $status
) &
windows_suite=$!
# The suite goes with the run when the run stops early.
trap 'kill "$windows_suite" 2>/dev/null || true' EXIT

beside() {
  local preset
  for preset in host host-debug; do
    phase "$preset build" cmake --build --preset "$preset" -j "$jobs" || return
    phase "$preset suite" ctest --preset "$preset" -j "$jobs" --output-on-failure || return
  done
  phase "fuzz build" cmake --build --preset fuzz -j "$jobs" --target fuzz_targets || return
  phase "fuzzers" scripts/run-fuzzers.sh build/fuzz "${QV_FUZZ_SECONDS:-5}" || return
  # Both compile databases exist now: clang-tidy reads the Windows code through the Windows one.
  phase "lint" scripts/lint.sh build/host build/windows || return
  report
}
status=0
# The subshell's work (compilers, tests, clang-tidy) runs below the suite; `set -e` does not
# hold in it, so each step says itself when it fails.
(renice -n 19 "$BASHPID" >/dev/null && beside) || status=$?
suite_status=0
wait "$windows_suite" || suite_status=$?
trap - EXIT
cat "$windows_log"
printf '  %-22s %5d s\n' "windows suite" "$(cat "$windows_log.seconds" 2>/dev/null || echo 0)" "whole run" $((SECONDS - start))
[ "$suite_status" = 0 ] || { echo "test-all: the Windows suite failed (above)" >&2; exit 1; }
[ "$status" = 0 ] || { echo "test-all: a host build, suite, fuzzer or the lint failed (above)" >&2; exit 1; }
echo "test-all: everything passed"

#!/usr/bin/env bash
# Fails when a test program's own list of GoogleTest cases differs from the cases CMake
# registered for it (read from its sources), so that no case goes unrun.
# usage: check-test-cases.sh "<Suite.Case ...>" <command that runs the program...>
set -euo pipefail
expected=$1
shift
listed=$("$@" --gtest_list_tests | tr -d '\r' | awk '
  /^[^ ]/ { suite = $1; next }
  /^  [^ ]/ { print suite $1 }')
diff <(tr ' ' '\n' <<<"$expected" | grep . | sort) <(grep . <<<"$listed" | sort) >&2 ||
  { echo "the cases registered (<) differ from the program's own (>)" >&2; exit 1; }
echo "$(wc -w <<<"$expected") cases"

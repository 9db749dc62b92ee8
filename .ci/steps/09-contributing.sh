#!/usr/bin/env bash
# CONTRIBUTING's and the benchmark's command lines, as written, on the
# README's tree: each shows what it is for.
# shellcheck source=.ci/lib.sh
. "$(dirname "$0")/../lib.sh"
packages readme valgrind
readme_tree

run_documented list
total=$(sed -n 's/^Total Tests: //p' "$work/log")
[[ $total == "$(ctest --test-dir build --show-only=json-v1 | python3 -c 'import json, sys; print(len(json.load(sys.stdin)["tests"]))')" ]] ||
  die "ctest -N listed ${total:-no} tests, not every test"
run_documented one-test
run_documented by-hand
run_documented seed
run_documented bench
grep -q '^goal: ' "$work/log" || die "the benchmark checked no goal"
# One step, run alone by the driver, in a copy of this copy of its own.
run_documented one-step

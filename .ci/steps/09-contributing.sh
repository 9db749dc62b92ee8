#!/usr/bin/env bash
# CONTRIBUTING's and the benchmark's command lines, as written, on the
# README's tree: each shows what the table of documented lines says, and
# the list of tests, and the benchmark, more; those named here first, the
# others as the step ends.
set -euo pipefail
# shellcheck source=.ci/lib.sh
. "$(dirname "$0")/../lib.sh"
work_directory
copy_of_tree
packages readme valgrind
readme_tree

run_documented_line list
total=$(sed -n 's/^Total Tests: //p' "$work/log")
[[ $total == "$(ctest --test-dir build --show-only=json-v1 | python3 -c 'import json, sys; print(len(json.load(sys.stdin)["tests"]))')" ]] ||
  die "ctest -N listed ${total:-no} tests, not every test"
run_documented_line bench
grep -q '^goal: ' "$work/log" || die "the benchmark checked no goal"

#!/usr/bin/env bash
# A run of the tests leaves the tree and TMPDIR as it found them.
set -euo pipefail
# shellcheck source=.ci/lib.sh
. "$(dirname "$0")/../lib.sh"
work_directory
copy_of_tree
packages readme
readme_tree

# Every directory, and every file's size and time, but for CTest's own log.
snapshot() {
  find . -path ./build/Testing -prune -o -type d -printf '%p/\n' -o -printf '%p %s %T@\n' | sort
}
snapshot >"$work/before"
tmp=$work/tmp
mkdir "$tmp"
proof=()
proven 'TMPDIR is the empty one given' "[[ \$TMPDIR == $(printf %q "$tmp") && -z \$(ls -A \"\$TMPDIR\") ]]"
TMPDIR=$tmp "${proof[@]}" ctest --test-dir build --no-tests=error -j "$(nproc)" >"$work/suite.log" 2>&1 ||
  { cat "$work/suite.log"; die "the suite failed"; }
all_ran "$work/suite.log"
snapshot >"$work/after"
diff "$work/before" "$work/after" || die "the tests changed the tree"
[[ -z $(find "$tmp" -mindepth 1) ]] || die "the tests left in TMPDIR: $(find "$tmp" -mindepth 1)"
rmdir "$tmp"
echo "the tree and TMPDIR as they were"

#!/usr/bin/env bash
# The README's apt-get line as written, as root; an ordinary user cannot
# run it, so for them what it installs must be there. Either way, every
# package that it names is installed at the end, and `packages` is seen
# failing on one that Debian does not have.
set -euo pipefail
# shellcheck source=.ci/lib.sh
. "$(dirname "$0")/../lib.sh"
work_directory
copy_of_tree

run_documented_line apt
packages readme
echo "every package of the README's apt-get line is installed"
# And packages fails on one that is not there, which root cannot install
# either: a step that asks for it stops.
none=talvomeminfo-no-such-package
! (packages "$none") >"$work/log" 2>&1 || { cat "$work/log"; die "packages passed on $none"; }
grep -q -- "$none" "$work/log" || { cat "$work/log"; die "packages failed on $none without naming it"; }
echo "packages fails on $none: $(tail -n 1 "$work/log")"

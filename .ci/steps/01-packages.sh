#!/usr/bin/env bash
# The README's apt-get line as written, as root; an ordinary user cannot
# run it, so for them what it installs must be there. Either way, every
# package that it names is installed at the end; and `packages` is seen
# failing, for the reason it must, on a README whose line names, among its
# others, one that Debian does not have.
set -euo pipefail
# shellcheck source=.ci/lib.sh
. "$(dirname "$0")/../lib.sh"
work_directory
copy_of_tree

run_documented_lines
packages readme
echo "every package of the README's apt-get line is installed"

none=talvomeminfo-no-such-package
bad=$work/bad
mkdir "$bad"
sed "/^    apt-get /s/--no-install-recommends [^ ]* /&$none /" README.md >"$bad/README.md"
line=$(documented_text "$bad" apt) || exit 1
[[ $line == *" $none "* ]] || die "the bad sample's apt-get line lacks $none among its packages: $line"
! (copy=$bad && packages readme) >"$work/log" 2>&1 || { cat "$work/log"; die "packages readme passed, with $none among them"; }
if is_root; then
  why="E: Unable to locate package $none"
else
  why="not installed, and only root can install them: $none"
fi
grep -qxF -- "$why" "$work/log" || { cat "$work/log"; die "packages readme failed, with $none among them, without saying: $why"; }
echo "packages readme fails with $none among them: $why"

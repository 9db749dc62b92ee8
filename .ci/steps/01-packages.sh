#!/usr/bin/env bash
# The README's apt-get line as written, as root; an ordinary user cannot
# run it, so for them what it installs must be there. Either way, every
# package that it names is installed at the end.
# shellcheck source=.ci/lib.sh
. "$(dirname "$0")/../lib.sh"
work_directory
copy_of_tree

run_documented_line apt
packages readme
echo "every package of the README's apt-get line is installed"

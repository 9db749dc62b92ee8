#!/usr/bin/env bash
# The README's build-and-run, man -l and test commands as written, over a
# tree configured strict, with g++ and warnings as errors; and the tests
# that run documented lines, among the suite that the test command ran.
set -euo pipefail
# shellcheck source=.ci/lib.sh
. "$(dirname "$0")/../lib.sh"
work_directory
copy_of_tree
# man -l comes from man-db, which the README's apt-get line leaves out.
packages readme man-db

readme_configure
run_documented_line run
built build type=Release
run_documented_line man
run_documented_line test
documented_tests build

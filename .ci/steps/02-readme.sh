#!/usr/bin/env bash
# The README's documented lines that the table gives this step, as
# written, over a tree configured strict, with g++ and warnings as errors;
# and the tests that run documented lines, among the suite that the test
# command ran.
set -euo pipefail
# shellcheck source=.ci/lib.sh
. "$(dirname "$0")/../lib.sh"
work_directory
copy_of_tree
# man -l comes from man-db, which the README's apt-get line leaves out.
packages readme man-db

readme_configure
run_documented_lines
built build type=Release
documented_tests build

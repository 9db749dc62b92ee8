#!/usr/bin/env bash
# The README's build-and-run, man -l and test commands as written, over a
# tree configured strict, with g++ and warnings as errors.
# shellcheck source=.ci/lib.sh
. "$(dirname "$0")/../lib.sh"
# man -l comes from man-db, which the README's apt-get line leaves out.
packages readme man-db

readme_configure
run_documented run
built build type=Release
run_documented man
run_documented test
suite_lines build

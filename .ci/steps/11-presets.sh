#!/usr/bin/env bash
# The presets: each test preset resolves noTestsAction to error, and the
# file is one that the oldest CMake the project takes, 3.25, reads.
set -euo pipefail
# shellcheck source=.ci/lib.sh
. "$(dirname "$0")/../lib.sh"
work_directory
copy_of_tree
packages readme

# no_tests_action ACTION: each test preset whose noTestsAction is not ACTION.
no_tests_action() {
  cmake -DPRESETS=CMakePresets.json -DNO_TESTS_ACTION="$1" -P tests/lib/presets.cmake ||
    die "the presets cannot be read"
}
without=$(no_tests_action error)
[[ -z $without ]] || die "a test preset without noTestsAction error: $without"
# Asked for another action, the check names every test preset that cmake
# lists.
listed=$(cmake --list-presets=test) || die "cmake cannot list the test presets"
named=$(no_tests_action ignore | sed 's/:.*//' | sort)
[[ -n $named && $named == "$(sed -n 's/^  "\([^"]*\)".*/\1/p' <<<"$listed" | sort)" ]] ||
  die "the check of noTestsAction does not name each test preset that cmake lists: $named"
# CMake 3.25 reads presets up to version 6; the file and the project name
# the same oldest CMake.
presets_version=$(sed -n 's/^  "version": \([0-9]*\),$/\1/p' CMakePresets.json)
((presets_version >= 1 && presets_version <= 6)) ||
  die "CMakePresets.json is version ${presets_version:-unknown}, which CMake 3.25 cannot read"
if ! grep -q '"cmakeMinimumRequired": {"major": 3, "minor": 25, "patch": 0}' CMakePresets.json ||
  ! grep -q '^cmake_minimum_required(VERSION 3.25)$' CMakeLists.txt; then
  die "the presets and the project name different oldest CMakes"
fi
echo "presets version $presets_version, for CMake 3.25; this is CMake $(cmake --version | sed -n 's/^cmake version //p')"

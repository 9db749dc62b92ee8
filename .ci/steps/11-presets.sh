#!/usr/bin/env bash
# The presets: each test preset resolves noTestsAction to error, and the
# file is one that the oldest CMake the project takes, 3.25, reads.
# shellcheck source=.ci/lib.sh
. "$(dirname "$0")/../lib.sh"
packages readme

without=$(cmake -DPRESETS=CMakePresets.json -DNO_TESTS_ACTION=error -P tests/lib/presets.cmake) ||
  die "the presets cannot be read"
[[ -z $without ]] || die "a test preset without noTestsAction error: $without"
listed=$(cmake --list-presets=test) || die "cmake cannot list the test presets"
[[ $listed == *'"'* ]] || die "no test preset was checked"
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

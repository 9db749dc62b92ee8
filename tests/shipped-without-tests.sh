#!/usr/bin/env bash
# No test seam reaches the shipped binary: built with the tests, it is the
# one that a tree configured alike builds without them, byte for byte, but
# for what names the build directory, wherever the build under test is
# configured as that tree is. Run as: shipped-without-tests.sh --tool TOOL
# --build BUILD --tree TREE, TREE being built without the tests.
# shellcheck disable=SC2154 # inputs and scratch assign the variables named
# shellcheck source-path=SCRIPTDIR source=lib/harness.sh
. "$(dirname "$0")/lib/harness.sh"
# shellcheck source-path=SCRIPTDIR source=lib/tree.sh
. "$(dirname "$0")/lib/tree.sh"
# shellcheck source-path=SCRIPTDIR source=lib/elf.sh
. "$(dirname "$0")/lib/elf.sh"
inputs tool:program build:dir tree:dir -- "$@"
scratch tmp

type=$(cache "$build" CMAKE_BUILD_TYPE)
alike=yes
for key in CMAKE_BUILD_TYPE CMAKE_CXX_FLAGS "CMAKE_CXX_FLAGS_${type^^}" CMAKE_EXE_LINKER_FLAGS \
  "CMAKE_EXE_LINKER_FLAGS_${type^^}" TALVOMEMINFO_STATIC_RUNTIME CMAKE_INSTALL_RPATH \
  CMAKE_SKIP_RPATH CMAKE_SKIP_INSTALL_RPATH; do
  [[ $(cache "$build" "$key") == "$(cache "$tree" "$key")" ]] || alike="no: $key differs"
done
[[ $(readlink -f "$(cache "$build" CMAKE_CXX_COMPILER)") == \
  "$(readlink -f "$(cache "$tree" CMAKE_CXX_COMPILER)")" ]] || alike='no: the compiler differs'
expect 'the tree is built without the tests' OFF "$(cache "$tree" BUILD_TESTING)"
if [[ $alike == yes ]]; then
  comparable "$tool" "$tmp/tested" && comparable "$tree/meminfo/talvomeminfo" "$tmp/untested"
  same "the build's binary is the one built without the tests" "$tmp/tested" "$tmp/untested"
else
  echo "# the build under test is configured otherwise than the tree ($alike): not compared"
fi

finish

#!/usr/bin/env bash
# No test seam reaches the shipped binary: built with the tests, it is the
# one that the default configuration builds without them, byte for byte,
# but for what names the build directory (debug information, where the flags
# ask for it, and the build ID computed over it), wherever the build under
# test is configured as that tree is. Run as: shipped-without-tests.sh live
# TOOL BUILD TREE, TREE being the default configuration's.
# shellcheck source-path=SCRIPTDIR source=lib.sh
. "$(dirname "$0")/lib.sh"
build=$3 fresh=$4

type=$(cache "$build" CMAKE_BUILD_TYPE)
alike=yes
for key in CMAKE_BUILD_TYPE CMAKE_CXX_FLAGS "CMAKE_CXX_FLAGS_${type^^}" CMAKE_EXE_LINKER_FLAGS \
  "CMAKE_EXE_LINKER_FLAGS_${type^^}" TALVOMEMINFO_STATIC_RUNTIME CMAKE_INSTALL_RPATH \
  CMAKE_SKIP_RPATH CMAKE_SKIP_INSTALL_RPATH; do
  [[ $(cache "$build" "$key") == "$(cache "$fresh" "$key")" ]] || alike="no: $key differs"
done
[[ $(readlink -f "$(cache "$build" CMAKE_CXX_COMPILER)") == \
  "$(readlink -f "$(cache "$fresh" CMAKE_CXX_COMPILER)")" ]] || alike='no: the compiler differs'
if [[ $alike == yes ]]; then
  comparable() { objcopy --strip-debug --remove-section=.note.gnu.build-id "$1" "$2"; }
  comparable "$tool" "$tmp/tested" && comparable "$fresh/meminfo/talvomeminfo" "$tmp/untested"
  same "the build's binary is the one built without the tests" "$tmp/tested" "$tmp/untested"
else
  echo "# the build under test is configured otherwise than the default tree ($alike): not compared"
fi

finish

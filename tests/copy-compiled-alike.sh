#!/usr/bin/env bash
# The tests' copy of the tool is compiled as the tool is, by the same
# compiler with the same definitions and flags, but for the one definition
# that makes it read ./meminfo, so that what the tables find in it holds for
# the tool. Run as: copy-compiled-alike.sh live TOOL BUILD TOOL_OBJECT
# COPY_OBJECT, the objects being the two compiled source files.
# shellcheck source-path=SCRIPTDIR source=lib.sh
. "$(dirname "$0")/lib.sh"
build=$3 tool_object=$4 copy_object=$5
seam='-DTALVOMEMINFO_MEMINFO="meminfo"'

tool_words=$(compiled "$build" "$tool_object" | sed 1d)
copy_words=$(compiled "$build" "$copy_object" | sed 1d)
expect "the tool's compile command, recorded" recorded "${tool_words:+recorded}"
expect "the copy's: the tool's, with $seam once" "$tool_words"$'\n'"1 $seam" \
  "$(grep -vxF -- "$seam" <<<"$copy_words")"$'\n'"$(grep -cxF -- "$seam" <<<"$copy_words") $seam"

finish

#!/usr/bin/env bash
# The tests' copy of the tool is compiled as the tool is, by the same
# compiler with the same definitions and flags, but for the one definition
# that makes it read ./meminfo, so that what the tables find in it holds for
# the tool. Run as: copy-compiled-alike.sh --build BUILD --tool-object OBJECT
# --copy-object OBJECT, the objects being the two compiled source files.
# shellcheck disable=SC2154 # inputs and scratch assign the variables named
# shellcheck source-path=SCRIPTDIR source=lib/harness.sh
. "$(dirname "$0")/lib/harness.sh"
# shellcheck source-path=SCRIPTDIR source=lib/tree.sh
. "$(dirname "$0")/lib/tree.sh"
inputs build:dir tool-object:file copy-object:file -- "$@"
tool_command=() copy_command=()
seam='-DTALVOMEMINFO_MEMINFO="meminfo"'

compile_command "$build" "$tool_object" tool_command || fail "the tool's compile command, recorded"
compile_command "$build" "$copy_object" copy_command || fail "the copy's compile command, recorded"
tool_words=$(printf '%s\n' "${tool_command[@]:1}")
copy_words=$(printf '%s\n' "${copy_command[@]:1}")
expect "the copy's: the tool's, with $seam once" "$tool_words"$'\n'"1 $seam" \
  "$(grep -vxF -- "$seam" <<<"$copy_words")"$'\n'"$(grep -cxF -- "$seam" <<<"$copy_words") $seam"

finish

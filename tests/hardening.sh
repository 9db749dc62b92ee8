#!/usr/bin/env bash
# The executables hardened as distributions build theirs: the shipped
# binary, which the install copies byte for byte, and the tests' copy, which
# must be built as it is. Run as: hardening.sh --tool TOOL --copy COPY.
# shellcheck disable=SC2154 # inputs and scratch assign the variables named
# shellcheck source-path=SCRIPTDIR source=lib/harness.sh
. "$(dirname "$0")/lib/harness.sh"
# shellcheck source-path=SCRIPTDIR source=lib/elf.sh
. "$(dirname "$0")/lib/elf.sh"
inputs tool:program copy:program -- "$@"

#        what              executable
hardened 'the tool'        "$tool"
hardened "the tests' copy" "$copy"

finish

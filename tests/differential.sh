#!/usr/bin/env bash
# The reader against generated files: the files and the answers come from
# differential.py, which needs python3. Run as: differential.sh --tool COPY,
# COPY being the tests' copy of the tool.
# shellcheck disable=SC2154 # inputs and scratch assign the variables named
# shellcheck source-path=SCRIPTDIR source=lib/harness.sh
. "$(dirname "$0")/lib/harness.sh"
inputs tool:program -- "$@"
scratch tmp

need python3
python3 "$(dirname "$0")/differential.py" "$tool" --workdir "$tmp"

#!/usr/bin/env bash
# The reader against generated files: the files and the answers come from
# differential.py, which needs python3.
# shellcheck source-path=SCRIPTDIR source=lib.sh
. "$(dirname "$0")/lib.sh"

command -v python3 >/dev/null || skip "python3 is missing"
python3 "$(dirname "$0")/differential.py" "$tool"

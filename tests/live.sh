#!/usr/bin/env bash
# The shipped binary on this machine: its total is the kernel's first line.
# Run as: live.sh --tool TOOL.
# shellcheck disable=SC2154 # inputs and scratch assign the variables named
# shellcheck source-path=SCRIPTDIR source=lib/table.sh
. "$(dirname "$0")/lib/table.sh"
inputs tool:program -- "$@"
scratch tmp
table "$tool" live "$tmp"

mb=$(total_mb)
gb=$((mb > 500 ? (mb + 1023) / 1024 : 0))

#     name                           args meminfo stdout  stderr status
check 'total: the first line, in MB' ''   -       "$mb\n" ''     0
check 'total in GB'                  -g   -       "$gb\n" ''     0

# The free figure moves from one read to the next, so it is checked for
# what it cannot fail to be: a bare number, and below the total, since a
# running kernel always uses some memory. So -f printing the total fails.
name='free: a bare number below the total'
status=0
free=$("$tool" -f 2>&1) || status=$?
if ((status == 0)) && [[ $free =~ ^[0-9]+$ ]] && ((free < mb)); then
  pass "$name"
else
  fail "$name" "status $status, output '$free', total $mb"
fi

finish

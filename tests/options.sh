#!/usr/bin/env bash
# The options: which figure, which unit, the usage text and the exit status.
# Run as: options.sh --run copy|mounted|live --tool TOOL, as lib/table.sh
# says.
# shellcheck disable=SC2154 # inputs and scratch assign the variables named
# shellcheck source-path=SCRIPTDIR source=lib/table.sh
. "$(dirname "$0")/lib/table.sh"
inputs 'run:copy|mounted|live' tool:program -- "$@"
scratch tmp
table "$tool" "$run" "$tmp"

# glibc's getopt reads POSIXLY_CORRECT: the rows that want it set it.
unset POSIXLY_CORRECT

# 3000 MB total and 1500 MB free, each with a remainder of kB to drop, so
# that each choice of figure and unit prints a number of its own.
figures='MemTotal:        3073023 kB\nMemFree:         1536999 kB\n'

#     name                             args         meminfo    stdout   stderr status
check 'no option: total in MB'         ''           "$figures" '3000\n' ''     0
check '-t: total'                      '-t'         "$figures" '3000\n' ''     0
check '-f: free'                       '-f'         "$figures" '1500\n' ''     0
check '-m: MB'                         '-m'         "$figures" '3000\n' ''     0
check '-g: total in GB, rounded up'    '-g'         "$figures" '3\n'    ''     0
check '-fg: free in GB'                '-fg'        "$figures" '2\n'    ''     0
check '-gf: free in GB'                '-gf'        "$figures" '2\n'    ''     0
check '-f -g as separate words'        '-f -g'      "$figures" '2\n'    ''     0
check '-f -t: the last figure wins'    '-f -t'      "$figures" '3000\n' ''     0
check '-t -f: the last figure wins'    '-t -f'      "$figures" '1500\n' ''     0
check '-g -m: the last unit wins'      '-g -m'      "$figures" '3000\n' ''     0
check '-m -g: the last unit wins'      '-m -g'      "$figures" '3\n'    ''     0
check '-f -g -t: -t keeps the unit'    '-f -g -t'   "$figures" '3\n'    ''     0
check '-g -f -m: -m keeps the figure'  '-g -f -m'   "$figures" '1500\n' ''     0
check 'repeated options'               '-ffttg -gm' "$figures" '3000\n' ''     0
check 'an operand changes nothing'     '-g total'   "$figures" '3\n'    ''     0
check 'options after -- are operands'  '-g -- -f'   "$figures" '3\n'    ''     0
check 'options after an operand count' 'x -f'       "$figures" '1500\n' ''     0
check '-h: usage, status 0'            '-h'         "$figures" "$usage" ''     0
check '-h needs no /proc/meminfo'      '-h'         -          "$usage" ''     0
check '-x: usage, status 1'            '-x'         "$figures" "$usage" ''     1
check '-x needs no /proc/meminfo'      '-x'         -          "$usage" ''     1
check '--help is an unknown option'    '--help'     "$figures" "$usage" ''     1
check '-? is an unknown option'        '-?'         "$figures" "$usage" ''     1
check 'scanning stops at -h'           '-g -h -x'   "$figures" "$usage" ''     0
check 'scanning stops at -x'           '-x -h'      "$figures" "$usage" ''     1
check 'scanning stops inside a group'  '-fgxh'      "$figures" "$usage" ''     1

# With POSIXLY_CORRECT set, even to nothing, the first operand ends the
# options.
#                        name                                                   args     meminfo stdout   stderr status
POSIXLY_CORRECT='' check 'POSIXLY_CORRECT empty: an operand ends the options'   'x -f'   "$figures"    '3000\n' ''     0
POSIXLY_CORRECT=1  check 'POSIXLY_CORRECT=1: an unknown option after it unseen' 'foo -x' "$figures"    '3000\n' ''     0

finish

#!/usr/bin/env bash
# Where stdout goes. A terminal gets what a pipe gets. Output that cannot be
# written, whole or in part, is a failure: a script must not take an empty or
# a cut-off answer for the figure. Run as: output.sh --run copy|mounted|live
# --tool TOOL, as lib/table.sh says.
# shellcheck disable=SC2154 # inputs and scratch assign the variables named
# shellcheck source-path=SCRIPTDIR source=lib/table.sh
. "$(dirname "$0")/lib/table.sh"
inputs 'run:copy|mounted|live' tool:program -- "$@"
scratch tmp
table "$tool" "$run" "$tmp"

figures='MemTotal: 3073023 kB\nMemFree: 1536999 kB\n'
write_error='talvomeminfo: write error:'

# People type the tool at a terminal, and docker run -t and ssh -t give
# scripts one too, on stdout and stderr alike: what a terminal gets must be
# what a pipe gets, byte for byte, with no escape code for colour.
if ! table_with_terminal no_terminal; then
  unmet 'the tool on a terminal' "$no_terminal"
else
  #                                            name                                args meminfo    stdout   stderr                                   status
  stdout_to=terminal                     check 'a figure on a terminal'            -fg  "$figures" '2\n'    ''                                       0
  stdout_to=terminal                     check '-h on a terminal'                  -h   "$figures" "$usage" ''                                       0
  stderr_to=terminal                     check 'a message on a terminal'           ''   ''         ''       "$file_error line 1 is missing\n"        2
  stdout_to=/dev/full stderr_to=terminal check 'a write error on a terminal'       ''   "$figures" ''       "$write_error No space left on device\n" 2
fi

# room:N is a file with room for N more bytes: 60 takes the first usage line
# and part of the second, 174 all the usage text (196 bytes) but its last
# line (22), and 2 takes "30" of "3000\n". Where the signal is at its
# default, as in a script, a write past the end raises it and kills the tool
# without a word: the shell's status is 128 plus its number.
#                                      name                                args meminfo    stdout   stderr                                   status
stdout_to=/dev/full              check 'a figure to a full device'         ''   "$figures" ''       "$write_error No space left on device\n" 2
stdout_to=/dev/full              check '-h to a full device'               -h   "$figures" ''       "$write_error No space left on device\n" 2
stdout_to=/dev/full              check '-x to a full device: still 1'      -x   "$figures" ''       ''                                       1
stdout_to=/dev/full              check 'no figure: nothing is written'     ''   ''         ''       "$file_error line 1 is missing\n"        2
stdout_to=closed                 check 'a figure to a closed stdout'       ''   "$figures" ''       "$write_error Bad file descriptor\n"     2
stdout_to=closed                 check '-h to a closed stdout'             -h   "$figures" ''       "$write_error Bad file descriptor\n"     2
stdout_to=closed                 check '-x to a closed stdout: still 1'    -x   "$figures" ''       ''                                       1
stdout_to=pipe                   check 'a pipe with no reader: SIGPIPE'    ''   "$figures" ''       ''                                       141
stdout_to=pipe ignoring=PIPE     check 'SIGPIPE ignored: a write error'    ''   "$figures" ''       "$write_error Broken pipe\n"             2
stdout_to=room:2                 check 'past the file-size limit: SIGXFSZ' ''   "$figures" '3000\n' ''                                       153
stdout_to=room:2 ignoring=XFSZ   check 'a figure cut off'                  ''   "$figures" '3000\n' "$write_error File too large\n"          2
stdout_to=room:60 ignoring=XFSZ  check '-h cut off after the first line'   -h   "$figures" "$usage" "$write_error File too large\n"          2
stdout_to=room:60 ignoring=XFSZ  check '-x cut off: still 1'               -x   "$figures" "$usage" ''                                       1
stdout_to=room:174 ignoring=XFSZ check '-h cut off before its last line'   -h   "$figures" "$usage" "$write_error File too large\n"          2
stdout_to=room:5                 check 'a figure that just fits'           ''   "$figures" '3000\n' ''                                       0

finish

#!/usr/bin/env bash
# Output that cannot be written is a failure, not an empty answer.
. "$(dirname "$0")/lib.sh"

m='MemTotal: 2048 kB\nMemFree: 1024 kB\n'
full='talvomeminfo: write error: No space left on device\n'

#                     name                                 args meminfo stdout stderr                             status
stdout_to=/dev/full check 'a figure to a full device'      ''   "$m"    ''     "$full"                            2
stdout_to=/dev/full check '-h to a full device'            -h   "$m"    ''     "$full"                            2
stdout_to=/dev/full check '-x to a full device: still 1'   -x   "$m"    ''     ''                                 1
stdout_to=/dev/full check 'no figure: nothing is written'  ''   ''      ''     'talvomeminfo: /proc/meminfo: line 1 is missing\n' 2

finish

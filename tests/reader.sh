#!/usr/bin/env bash
# Reading /proc/meminfo: the first line is the total, the second the free
# memory, both in kB; the tool prints MB, or GB with -g. Run as: reader.sh
# --run copy|mounted|live --tool TOOL [--locale NAME], as lib/table.sh says;
# with a locale, the tool runs in it, and nothing it prints may change.
# shellcheck disable=SC2154 # inputs and scratch assign the variables named
# shellcheck source-path=SCRIPTDIR source=lib/table.sh
. "$(dirname "$0")/lib/table.sh"
inputs 'run:copy|mounted|live' tool:program locale:text? -- "$@"
scratch tmp
table "$tool" "$run" "$tmp" "$locale"

#     name                                        args meminfo             stdout    stderr status
check 'a real kernel: total'                      ''   @linux-6.18.meminfo '24102\n' ''     0
check 'a real kernel: -f is MemFree, by position' -f   @linux-6.18.meminfo '23733\n' ''     0
check 'a real kernel: total in GB'                -g   @linux-6.18.meminfo '24\n'    ''     0

# kB to MB drops the remainder.
check '1023 kB is 0 MB'                 '' 'MemTotal: 1023 kB\nMemFree: 0 kB\n'  '0\n'                 '' 0
check '1024 kB is 1 MB'                 '' 'MemTotal: 1024 kB\nMemFree: 0 kB\n'  '1\n'                 '' 0
check '2047 kB is still 1 MB'           '' 'MemTotal: 2047 kB\nMemFree: 0 kB\n'  '1\n'                 '' 0
check 'the largest 64-bit amount'       '' 'MemTotal: 18446744073709551615 kB\n' '18014398509481983\n' '' 0
check 'the largest 64-bit amount in GB' -g 'MemTotal: 18446744073709551615 kB\n' '17592186044416\n'    '' 0
# 2^53 + 1 MB, which a double cannot hold, is 2^43 + 1 GB rounded up.
check '2^53 + 1 MB in GB, exactly' -g 'MemTotal: 9223372036854776832 kB\n' '8796093022209\n' '' 0

# GB: 500 MB or less is 0, above that whole GB rounded up.
check '0 MB is 0 GB'               -g 'MemTotal: 0 kB\n'       '0\n' '' 0
check '1 MB is 0 GB'               -g 'MemTotal: 1024 kB\n'    '0\n' '' 0
check '499 MB is 0 GB'             -g 'MemTotal: 510976 kB\n'  '0\n' '' 0
check '500 MB is 0 GB'             -g 'MemTotal: 512000 kB\n'  '0\n' '' 0
check '500 MB and 1023 kB is 0 GB' -g 'MemTotal: 513023 kB\n'  '0\n' '' 0
check '501 MB is 1 GB'             -g 'MemTotal: 513024 kB\n'  '1\n' '' 0
check '1024 MB is 1 GB'            -g 'MemTotal: 1048576 kB\n' '1\n' '' 0
check '1025 MB is 2 GB'            -g 'MemTotal: 1049600 kB\n' '2\n' '' 0

# Only a line's position and its second word count.
check 'labels are not looked at: total'         '' 'Free: 2048 kB\nTotal: 1024 kB\n'               '2\n' '' 0
check 'labels are not looked at: free'          -f 'Free: 2048 kB\nTotal: 1024 kB\n'               '1\n' '' 0
check 'blanks and tabs around the words'        -f 'MemTotal: 2048 kB\n \t MemFree:\t\t1024\tkB\n' '1\n' '' 0
check 'words after the amount'                  '' 'MemTotal: 2048 kB and more\n'                  '2\n' '' 0
check 'a unit after the amount is not read'     -f 'MemTotal: 2048 kB\nMemFree: 2048 MB\n'         '2\n' '' 0
check 'the unit against the amount'             '' 'MemTotal: 2048kB\n'                            '2\n' '' 0
check 'a dot ends the amount, in any locale'    '' 'MemTotal: 2.048 kB\n'                          '0\n' '' 0
check 'a plus sign'                             '' 'MemTotal: +2048 kB\n'                          '2\n' '' 0
check 'CRLF line ends'                          -f 'MemTotal: 2048 kB\r\nMemFree: 1024 kB\r\n'     '1\n' '' 0
check 'no line end after the second line'       -f 'MemTotal: 2048 kB\nMemFree: 1024 kB'           '1\n' '' 0
check 'junk after line 2 does not matter'       -f 'MemTotal: 2048 kB\nMemFree: 1024 kB\n\0junk'   '1\n' '' 0
check 'a file that goes on: two lines are read' -f '{fifo}MemTotal: 2048 kB\nMemFree: 1024 kB\n'   '1\n' '' 0
# A line longer than any buffer a reader might give it.
wide=$(printf '%100000s' '')
check 'a line 1 of 100,000 bytes' -f "MemTotal: 2048 kB$wide\nMemFree: 1024 kB\n" '1\n' '' 0

# A figure that cannot be had is an error, never a number; the other
# figure does not matter.
check 'no file: total'                           ''  -                                        ''    "$file_error No such file or directory\n"         2
check 'no file: free'                            -f  -                                        ''    "$file_error No such file or directory\n"         2
check 'an open that fails otherwise: its reason' ''  '{loop}'                                 ''    "$file_error Too many levels of symbolic links\n" 2
check 'a directory: the read fails'              ''  '{dir}'                                  ''    "$file_error Is a directory\n"                    2
check 'a directory: no free either'              -f  '{dir}'                                  ''    "$file_error Is a directory\n"                    2
check 'an I/O error: its reason'                 -g  '{eio}'                                  ''    "$file_error Input/output error\n"                2
check 'an I/O error: no free either'             -f  '{eio}'                                  ''    "$file_error Input/output error\n"                2
check 'empty file: total'                        ''  ''                                       ''    "$file_error line 1 is missing\n"                 2
check 'empty file: free'                         -f  ''                                       ''    "$file_error line 2 is missing\n"                 2
check 'one line: the total'                      ''  'MemTotal: 2048 kB\n'                    '2\n' ''                                                0
check 'one line: no free'                        -fg 'MemTotal: 2048 kB\n'                    ''    "$file_error line 2 is missing\n"                 2
check 'blank first line'                         -g  '\nMemFree: 1024 kB\n'                   ''    "$file_error line 1 has no valid amount\n"        2
check 'blank first line: free still read'        -f  '\nMemFree: 1024 kB\n'                   '1\n' ''                                                0
check 'blanks only'                              ''  ' \t \nMemFree: 1024 kB\n'               ''    "$file_error line 1 has no valid amount\n"        2
check 'a label alone'                            -f  'MemTotal: 2048 kB\nMemFree:\n'          ''    "$file_error line 2 has no valid amount\n"        2
check 'a word that is no number'                 ''  'MemTotal: lots kB\nMemFree: 1024 kB\n'  ''    "$file_error line 1 has no valid amount\n"        2
check 'a bad total: free still read'             -f  'MemTotal: lots kB\nMemFree: 1024 kB\n'  '1\n' ''                                                0
check 'one past the largest 64-bit amount'       ''  'MemTotal: 18446744073709551616 kB\n'    ''    "$file_error line 1 has no valid amount\n"        2
check 'far past the largest 64-bit amount'       -g  'MemTotal: 99999999999999999999999 kB\n' ''    "$file_error line 1 has no valid amount\n"        2
check 'no line 2 after an overflowing line 1'    -f  'MemTotal: 99999999999999999999999 kB\n' ''    "$file_error line 2 is missing\n"                 2
check 'a negative amount is not wrapped'         ''  'MemTotal: -1 kB\n'                      ''    "$file_error line 1 has no valid amount\n"        2
check 'a negative free: total still read'        ''  'MemTotal: 2048 kB\nMemFree: -1 kB\n'    '2\n' ''                                                0

finish

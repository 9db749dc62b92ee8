#!/usr/bin/env bash
# The harness under every test, and the table engine on it, shown giving on
# bad samples the verdicts they must: a sample script fails, or stops, where
# it should; a row wrong in one of the streams that its kind compares, or in
# its status, fails, naming that alone; and the tool's process gets what the
# row gives it. Run as: engine.sh --run copy|mounted --stand-in STAND_IN,
# the rows running STAND_IN (fixtures/stand-in) as lib/table.sh runs the
# tool.
# shellcheck disable=SC2154 # inputs and scratch assign the variables named
# shellcheck source-path=SCRIPTDIR source=lib/table.sh
. "$(dirname "$0")/lib/table.sh"
inputs 'run:copy|mounted' stand-in:program -- "$@"
scratch tmp
# The rows run in a locale that groups digits, where one can be built here,
# and this shell ignores SIGPIPE and SIGXFSZ, whose defaults the table must
# give back to the tool.
locale=de_DE.ISO-8859-1
lacks locales no_locales && locale=''
table "$stand_in" "$run" "$tmp" "$locale"
trap '' PIPE XFSZ
harness=$(cd "$(dirname "$0")/lib" && pwd)/harness.sh

# script NAME BODY STDOUT STDERR STATUS: a test script whose body is BODY,
# sourcing the harness as every test does, run by bash in a directory of
# its own, prints STDOUT and STDERR (printf %b text) and exits with STATUS.
script() {
  local dir=$tmp/script status=0
  rm -rf "$dir" && mkdir "$dir"
  printf '%b' "$3" >"$dir/want.out"
  printf '%b' "$4" >"$dir/want.err"
  # shellcheck disable=SC2016 # the script's shell expands its own arguments
  (cd "$dir" && exec bash -c '. "$1" && eval "$2"' bash "$harness" "$2") >"$dir/got.out" 2>"$dir/got.err" ||
    status=$?
  verdict "$1" "$dir" 'out err' "$5" "$status" "script: $2"
}

# A need that needs.sh does not know is the script's error, not a need met.
#      name                                                  body                                 stdout                                                              stderr                              status
script 'a failed and an unmet check: failed, not skipped'    'fail a; unmet b lacking; finish'    'not ok - a\nskipped - b: lacking\n0 passed, 1 failed, 1 skipped\n' ''                                  1
script 'a failed check, then a skip: failed, not skipped'    'fail a; skip lacking'               'not ok - a\nskipped: lacking\n1 failed before\n'                  ''                                  1
script 'no check ran: failed'                                finish                               '0 passed, 0 failed\nno check ran\n'                                ''                                  1
script 'need, of a need needs.sh does not know: status 2'    'need nonesuch; pass a; finish'      ''                                                                  'needs.sh knows no need nonesuch\n' 2
script 'lacks, of a need needs.sh does not know: status 2'   'lacks nonesuch why; pass a; finish' ''                                                                  'needs.sh knows no need nonesuch\n' 2
# A script run as ctest runs it is held to the needs that tests/CMakeLists.txt
# states for it; one run by hand, to none.
ctest_runs='inputs -- --test t --needs'
script 'a need asked for, not stated: failed'            "$ctest_runs '' && lacks groff why; pass a; finish" 'not ok - the test t asks for the need groff, which tests/CMakeLists.txt does not state for it\n0 passed, 1 failed\n' '' 1
script 'a need stated, never asked for: failed'          "$ctest_runs groff && pass a && finish"      'ok - a\nnot ok - the test t states the need groff, in tests/CMakeLists.txt, and never asks for it\n1 passed, 1 failed\n' '' 1
script 'needs stated, each asked for: passed'            "$ctest_runs 'groff strace' && lacks strace why; lacks groff why; pass a; finish" 'ok - a\n1 passed, 0 failed\n' '' 0
script 'a need asked for, run by hand: passed'           'inputs -- && lacks groff why; pass a; finish' 'ok - a\n1 passed, 0 failed\n'                                     ''                                  0
script 'an input given twice: status 2'                  'inputs a:text -- --a 1 --a 2; pass a; finish' ''                                                                 'usage: bash bash --a text (its header says what each is)\nbash: --a is given twice\n' 2

# What the tool's process gets, as the stand-in says it: the row's meminfo
# where the tool reads it (./meminfo for the copy, /proc/meminfo in the
# private namespace, mounted), the table's locale, and SIGPIPE and SIGXFSZ
# at their defaults, or ignored where the row says.
case $run in
copy) read_there=meminfo ;;
mounted) read_there=/proc/meminfo ;;
esac
#                   name                                     args              meminfo                           stdout                               stderr status
check               "the row's meminfo, read at $read_there" "cat $read_there" 'MemTotal: 17 kB\nMemFree: 4 kB\n' 'MemTotal: 17 kB\nMemFree: 4 kB\n'    ''     0
check               'SIGPIPE and SIGXFSZ at their defaults'  signals           -                                 'SIGPIPE default\nSIGXFSZ default\n' ''     0
ignoring=PIPE check 'SIGPIPE ignored'                        signals           -                                 'SIGPIPE ignored\nSIGXFSZ default\n' ''     0
ignoring=XFSZ check 'SIGXFSZ ignored'                        signals           -                                 'SIGPIPE default\nSIGXFSZ ignored\n' ''     0
if [[ -z $locale ]]; then
  unmet "the table's locale, the tool's" "$no_locales"
else
  check "the table's locale, the tool's: digits grouped" grouping - '1.000\n' '' 0
fi

# refused WRONG NAME ARGS MEMINFO STDOUT STDERR STATUS: the row of check,
# wrong in what WRONG names, fails, naming that alone. It runs in a
# subshell, so that its failure is not this script's.
refused() {
  local named=$1 got
  shift
  got=$(check "$@")
  expect "$1: fails" "not ok - $1: wrong $named" "${got%%$'\n'*}"
}

# The stand-in writes err to stderr, then out to stdout, and exits with 3,
# unless the write to stdout kills it: SIGPIPE (141) on a pipe with no
# reader, SIGXFSZ (153) past the file-size limit, room:2 keeping "ou".
if ! table_with_terminal no_terminal; then
  unmet 'the rows on a terminal' "$no_terminal"
else
  #                          wrong  name                                   args   meminfo stdout  stderr  status
  stdout_to=terminal refused stdout 'stdout on a terminal, stdout wrong'   writes -       'OUT\n' 'err\n' 3
  stdout_to=terminal refused stderr 'stdout on a terminal, stderr wrong'   writes -       'out\n' 'ERR\n' 3
  stdout_to=terminal refused status 'stdout on a terminal, status wrong'   writes -       'out\n' 'err\n' 4
  stderr_to=terminal refused stdout 'stderr on a terminal, stdout wrong'   writes -       'OUT\n' 'err\n' 3
  stderr_to=terminal refused stderr 'stderr on a terminal, stderr wrong'   writes -       'out\n' 'ERR\n' 3
  stderr_to=terminal refused status 'stderr on a terminal, status wrong'   writes -       'out\n' 'err\n' 4
fi
#                            wrong  name                                   args   meminfo stdout  stderr  status
                     refused stdout 'a plain row, stdout wrong'            writes -       'OUT\n' 'err\n' 3
                     refused stderr 'a plain row, stderr wrong'            writes -       'out\n' 'ERR\n' 3
                     refused status 'a plain row, status wrong'            writes -       'out\n' 'err\n' 4
stdout_to=/dev/full  refused stderr 'stdout to /dev/full, stderr wrong'    writes -       ''      'ERR\n' 3
stdout_to=/dev/full  refused status 'stdout to /dev/full, status wrong'    writes -       ''      'err\n' 4
stdout_to=closed     refused stderr 'stdout closed, stderr wrong'          writes -       ''      'ERR\n' 3
stdout_to=closed     refused status 'stdout closed, status wrong'          writes -       ''      'err\n' 4
stdout_to=pipe       refused stderr 'stdout to a pipe, stderr wrong'       writes -       ''      'ERR\n' 141
stdout_to=pipe       refused status 'stdout to a pipe, status wrong'       writes -       ''      'err\n' 3
stdout_to=room:2     refused stdout 'stdout with room for 2, stdout wrong' writes -       'OUT\n' 'err\n' 153
stdout_to=room:2     refused stderr 'stdout with room for 2, stderr wrong' writes -       'out\n' 'ERR\n' 153
stdout_to=room:2     refused status 'stdout with room for 2, status wrong' writes -       'out\n' 'err\n' 3

finish

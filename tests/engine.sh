#!/usr/bin/env bash
# The harness under every test, shown giving on bad samples the verdicts it
# must: a sample script that it runs fails, or stops, where it should. Run
# as: engine.sh, with no input.
# shellcheck disable=SC2154 # inputs and scratch assign the variables named
# shellcheck source-path=SCRIPTDIR source=lib/table.sh
. "$(dirname "$0")/lib/table.sh"
inputs -- "$@"
scratch tmp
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
script 'no check ran: failed'                                finish                               '0 passed, 0 failed\nno check ran\n'                                ''                                  1
script 'need, of a need needs.sh does not know: status 2'    'need nonesuch; pass a; finish'      ''                                                                  'needs.sh knows no need nonesuch\n' 2
script 'lacks, of a need needs.sh does not know: status 2'   'lacks nonesuch why; pass a; finish' ''                                                                  'needs.sh knows no need nonesuch\n' 2

finish

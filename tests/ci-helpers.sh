#!/usr/bin/env bash
# The helpers of CI's library, .ci/lib.sh, that decide whether a step passes,
# each seen failing, with its message, in a tree of this test's own whose
# README has two documented lines, both the step 01-a's; and the copy of
# the tree that a step works in, and how a step ends. Run as:
# ci-helpers.sh --source SOURCE, the project's tree.
# shellcheck disable=SC2154 # inputs and scratch assign the variables named
# shellcheck disable=SC2016 # the rows' code is the inner shell's to expand
# shellcheck source-path=SCRIPTDIR source=lib/table.sh
. "$(dirname "$0")/lib/table.sh"
# shellcheck source-path=SCRIPTDIR source=lib/ci-tree.sh
. "$(dirname "$0")/lib/ci-tree.sh"
inputs source:dir -- "$@"
scratch tmp

base=$tmp/base
ci_tree "$source" "$base"
printf '    %s\n' 'echo hello' 'echo bye' >"$base/README.md"
printf '%s\n' "documented_line hello README.md '^echo hello\$' '^hello\$' 01-a" \
  "documented_line bye README.md '^echo bye\$' '^bye\$' 01-a" >"$base/tests/lib/documented-lines.sh"
ci_step "$base" 01-a '. "$(dirname "$0")/../lib.sh" && work_directory && copy_of_tree && run_documented_lines'

# helper NAME CODE STDOUT STDERR STATUS: in a fresh copy of the tree, at
# `tree`, the bash CODE, run in a directory of its own (work is there too)
# with the library sourced and no work directory of the driver's (a driver
# that it runs works in the scratch directory), prints
# STDOUT and STDERR (printf %b text, a step's time as N) and exits with
# STATUS.
helper() {
  local name=$1 code=$2 status=0
  rm -rf "$tmp/tree" "$tmp/case"
  cp -R "$base" "$tmp/tree"
  mkdir "$tmp/case"
  printf '%b' "$3" >"$tmp/want.out"
  printf '%b' "$4" >"$tmp/want.err"
  (cd "$tmp/case" && exec env -u CI_WORK TMPDIR="$tmp" bash -c 'set -euo pipefail && . "$1/tests/lib/ci-tree.sh" && . "$1/.ci/lib.sh" &&
    tree=$1 work=. && eval "$2"' bash "$tmp/tree" "$code") >"$tmp/out" 2>"$tmp/got.err" || status=$?
  ci_untimed "$tmp/out" >"$tmp/got.out"
  verdict "$name" "$tmp" 'out err' "$5" "$status" "code: $code"
}

# A tree that claims to be a strict build with warnings as errors, and whose
# tool's compile command has -Werror, but has built nothing.
claims='mkdir t && printf "%s\n" TALVOMEMINFO_STRICT_TESTS:BOOL=ON CMAKE_COMPILE_WARNING_AS_ERROR:BOOL=ON >t/CMakeCache.txt &&
  printf "[{\"directory\": \"%s\", \"command\": \"c++ -Werror -o meminfo/CMakeFiles/talvomeminfo.dir/talvomeminfo.cpp.o -c x.cpp\"}]" "$PWD/t" >t/compile_commands.json'
# A configure that, whatever it is given, names FOO as given and not read.
unread_foo='unread_foo() { printf "%s\n" "  Manually-specified variables were not used by the project:" "" "    FOO" "" "--"; }'
warned='  Manually-specified variables were not used by the project:\n\n    FOO\n\n--\n'
# The step 01-a, made to run its line hello alone, in the code of a row.
hello_only='ci_step "$tree" 01-a ". \"\$(dirname \"\$0\")/../lib.sh\" && work_directory && copy_of_tree && run_documented_line hello"'
step="== the tree's rules\nthe rules hold\n\n== 01-a\n\$ echo hello\nhello\n"

#      name                                              code                                                                 stdout            stderr                                                         status
helper 'run_line: a line that fails'                     "run_line - 'echo out; exit 3'"                                      '$ echo out; exit 3\nout\n' 'status 3: echo out; exit 3\n'                      1
helper 'run_line: output without what it must show'      "run_line '^bye\$' 'echo hello'"                                     '$ echo hello\nhello\n' 'no line of its output matches ^bye$: echo hello\n'           1
helper 'run_line: not the live total'                    "run_line total 'echo 1'"                                            '$ echo 1\n1\n'  'not the live total: echo 1\n'                                   1
helper 'run_line: a suite that did not pass'             "run_line tests 'echo 90% tests passed'"                             '$ echo 90% tests passed\n90% tests passed\n' 'not every test passed: ./log\n'   1
helper 'all_ran: a test not run'                         "printf '%s\\n' 'x ***Not Run' '100% tests passed, 0 tests failed out of 2' >log && all_ran log" \
                                                                                                                              ''               'a test did not run: x ***Not Run\n'                              1
helper 'documented_text: no line'                        "documented_line none README.md '^ls' - 01-a && documented_text \"\$tree\" none" \
                                                                                                                              ''               'not one line of README.md matches ^ls, the row none:\n'         1
helper 'documented_text: two lines'                      "documented_line two README.md '^echo .*$' - 01-a && documented_text \"\$tree\" two" \
                                                                                                                              ''               'not one line of README.md matches ^echo .*$, the row two:\necho hello\necho bye\n' 1
helper "a step's end runs its lines left"                "$hello_only && bash \"\$tree/.ci/run\" 01-a" \
                                                                                                                              "$step\$ echo bye\nbye\n== 01-a: N s\n\n== 1 step: clean\n" '' 0
helper "a step's end, a line left that fails"            "$hello_only && echo 'documented_shows[bye]=^goodbye\\$' >>\"\$tree/tests/lib/documented-lines.sh\" && bash \"\$tree/.ci/run\" 01-a" \
                                                                                                                              "$step\$ echo bye\nbye\n" 'no line of its output matches ^goodbye$: echo bye\n== 01-a failed\n' 1
helper 'a step run without the driver'                   'bash "$tree/.ci/steps/01-a.sh"'                                     ''               '01-a: no empty work directory of its own: run it as bash .ci/run 01-a\n' 1
helper 'a step that runs its lines'                      'bash "$tree/.ci/run" 01-a'                                          "$step\$ echo bye\nbye\n== 01-a: N s\n\n== 1 step: clean\n" '' 0
helper 'as root, a line that would go unrun'             'is_root() { true; } && documented_excuse() { echo an excuse; } && copy=$tree && run_documented_line hello' \
                                                                                                                              ''               'as root, no documented line goes unrun, but this would, as an excuse: echo hello\n' 1
helper "a root's line, where this is not root"            'is_root() { false; } && documented_root[hello]=root && copy=$tree && run_documented_line hello' \
                                                                                                                              "not run here, as only root can run it, and this is uid $EUID: echo hello\n" '' 0
helper 'the copy of a checkout with a build and a history' 'mkdir "$tree/build" "$tree/.git" && touch "$tree/build/CMakeCache.txt" "$tree/.git/HEAD" && copy_of_tree && ls -A' \
                                                                                                                              '.ci\nREADME.md\ntests\n' ''                                                             0
helper 'configure: a switch unread'                      "$unread_foo && configure log unread_foo" \
                                                                                                                              "$warned"        'CMake did not read switches it was given, FOO: unread_foo\n'  1
helper 'configure: it fails'                             'configure log false'                                                ''               'configure failed: false\n'                                      1
helper 'configure: the unread probe unseen'              'configure log true'                                                 ''               'configure named no switch unread, not even TALVOMEMINFO_UNREAD_PROBE: true\n' 1
helper 'built: not strict'                               'mkdir t && echo TALVOMEMINFO_STRICT_TESTS:BOOL=OFF >t/CMakeCache.txt && built t' \
                                                                                                                              ''               't: not a strict build\n'                                        1
helper 'built: no tool'                                  "$claims && built t"                                                 ''               't: no tool built\n'                                             1
helper 'documented_tests: a test that is not there'      "documented_runner[bye]=test:gone && $claims && documented_tests t"      ''               'the table of documented lines names tests that t does not have: gone\n' 1
helper 'documented_tests: a test not given its name'     "documented_runner[bye]=test:gone && $claims && echo 'add_test(gone true)' >t/CTestTestfile.cmake && documented_tests t" \
                                                                                                                              ''               'the table of documented lines names tests that t does not give their names, --test NAME, by which they take their lines: gone\n' 1
helper 'proven: where it holds'                          "proof=() && proven 'one is one' '((1 == 1))' && \"\${proof[@]}\" echo ran" \
                                                                                                                              'ran\n'          ''                                                               0
helper 'proven: where it does not'                       "proof=() && proven 'one is two' '((1 == 2))' && \"\${proof[@]}\" echo ran" \
                                                                                                                              ''               'not so where the suite runs: one is two\n'                      1

finish

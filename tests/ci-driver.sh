#!/usr/bin/env bash
# CI's driver, .ci/run, over steps of this test's own in a tree of its own:
# it runs the steps it is given, and only those, in that order, or every
# step in the order of their names; each in an empty work directory of its
# own, without the caller's build environment; a step that fails fails the
# run, named; a name that is no step runs nothing and exits 2, naming the
# steps; and CONTRIBUTING.md's table of the steps names each step, and no
# other. Run as: ci-driver.sh --source SOURCE, the project's tree.
# shellcheck disable=SC2154 # inputs and scratch assign the variables named
# shellcheck source-path=SCRIPTDIR source=lib/table.sh
. "$(dirname "$0")/lib/table.sh"
# shellcheck source-path=SCRIPTDIR source=lib/ci-tree.sh
. "$(dirname "$0")/lib/ci-tree.sh"
inputs source:dir -- "$@"
scratch tmp

tree=$tmp/tree
ci_tree "$source" "$tree"
# shellcheck disable=SC2016 # the steps expand their own
{
  ci_step "$tree" 01-a 'echo "a, in ${CI_WORK##*/}, $(ls -A "$CI_WORK" | wc -l) entries, the caller'"'"'s: $(env | grep -c =the-callers)"'
  ci_step "$tree" 02-b 'echo b'
  ci_step "$tree" 03-fails 'echo fails && exit 3'
}
steps=(01-a 02-b 03-fails)
# What a caller's shell may hold that would change a build: one of each
# kind, CMake's, CTest's, a compiler, its flags, its search paths, make's,
# and DESTDIR.
callers=(CMAKE_BUILD_TYPE=the-callers CTEST_PARALLEL_LEVEL=the-callers CXX=the-callers
  CXXFLAGS=the-callers CPATH=the-callers MAKEFLAGS=the-callers DESTDIR=the-callers)

# driver NAME TABLE ARGS STDOUT STDERR STATUS: with CONTRIBUTING.md's table
# naming the steps TABLE, .ci/run ARGS, with a build environment of the
# caller's, prints
# STDOUT and STDERR (printf %b text, each step's time as N) and exits with
# STATUS.
driver() {
  local name=$1 status=0 args
  read -r -a args <<<"$3"
  # shellcheck disable=SC2086 # the table's names are words
  ci_table "$tree" $2
  printf '%b' "$4" >"$tmp/want.out"
  printf '%b' "$5" >"$tmp/want.err"
  (cd "$tmp" && export "${callers[@]}" && TMPDIR=$tmp bash "$tree/.ci/run" ${args[@]+"${args[@]}"}) \
    >"$tmp/out" 2>"$tmp/got.err" ||
    status=$?
  ci_untimed "$tmp/out" >"$tmp/got.out"
  verdict "$name" "$tmp" 'out err' "$6" "$status" "args: $3" "table: $2"
}

a="\n== 01-a\na, in 01-a, 0 entries, the caller's: 0\n== 01-a: N s\n"
b='\n== 02-b\nb\n== 02-b: N s\n'
fails='\n== 03-fails\nfails\n'
no_step='; the steps are: 01-a 02-b 03-fails\n'
table="CONTRIBUTING's table of steps names:"

#      name                                    table                       args                stdout                    stderr                                                              status
driver 'the steps given, in that order'        "${steps[*]}"               '02-b 01-a'         "$b$a\n== 2 steps: clean\n" ''                                                                  0
driver 'one step'                              "${steps[*]}"               '02-b'              "$b\n== 1 step: clean\n"  ''                                                                  0
driver 'a step that fails fails the run'       "${steps[*]}"               '01-a 03-fails 02-b' "$a$fails"               '== 03-fails failed\n'                                              1
driver 'every step, in the order of names'     "${steps[*]}"               ''                  "$a$b$fails"              '== 03-fails failed\n'                                              1
driver 'a typo is no step'                     "${steps[*]}"               '01-x'              ''                        "no step 01-x$no_step"                                              2
driver 'a number alone is no step'             "${steps[*]}"               '01'                ''                        "no step 01$no_step"                                                2
driver 'a name with its .sh is no step'        "${steps[*]}"               '01-a.sh'           ''                        "no step 01-a.sh$no_step"                                           2
driver 'no step among others: nothing runs'    "${steps[*]}"               '01-a 2'            ''                        "no step 2$no_step"                                                 2
driver 'the table lacks a step'                '01-a 02-b'                 '01-a'              ''                        "$table 01-a 02-b; the steps are: 01-a 02-b 03-fails\n"             1
driver 'the table names a step not there'      "${steps[*]} 04-gone"       '01-a'              ''                        "$table 01-a 02-b 03-fails 04-gone; the steps are: 01-a 02-b 03-fails\n" 1
driver 'the table in another order'            '02-b 01-a 03-fails'        '01-a'              ''                        "$table 02-b 01-a 03-fails; the steps are: 01-a 02-b 03-fails\n"    1

finish

#!/usr/bin/env bash
# CI's driver, .ci/run, over steps of this test's own in a tree of its own:
# it checks the tree's rules first, whichever steps it runs, and runs no
# step where they do not hold (tree-rules shows the project's rules failing
# on a row-less README line, among others); it runs the steps it is given,
# and only those, in that order, or every step in the order of their
# names; each in an empty work directory of its own, without the caller's
# build environment, and removes them, leaving TMPDIR as it was, a failed
# step's too; a step that fails fails the run, named, as does one that
# ends without running its documented lines; and a name that is no step
# runs nothing and exits 2, naming the steps. Run as: ci-driver.sh --source
# SOURCE, the project's tree.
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
  ci_step "$tree" 02-b 'echo b && touch "$CI_WORK/left"'
  ci_step "$tree" 03-fails 'echo fails && touch "$CI_WORK/left" && exit 3'
  # A step with a documented line of its own, which it ends without running.
  ci_step "$tree" 04-lines 'trap "echo its own trap" EXIT'
}
printf '    echo four\n' >"$tree/README.md"
printf '%s\n' "documented_line four README.md '^echo four\$' - 04-lines" >"$tree/tests/lib/documented-lines.sh"
# What a caller's shell may hold that would change a build: one of each
# kind, CMake's, CTest's, a compiler, its flags, its search paths, make's,
# and DESTDIR.
callers=(CMAKE_BUILD_TYPE=the-callers CTEST_PARALLEL_LEVEL=the-callers CXX=the-callers
  CXXFLAGS=the-callers CPATH=the-callers MAKEFLAGS=the-callers DESTDIR=the-callers)

# driver NAME RULES ARGS STDOUT STDERR STATUS: with the tree's rules those
# of the bash RULES, .ci/run ARGS, with a build environment of the
# caller's and a TMPDIR of its own, prints STDOUT and STDERR (printf %b
# text, each step's time as N) and exits with STATUS, and leaves that TMPDIR
# empty.
driver() {
  local name=$1 status=0 args
  read -r -a args <<<"$3"
  ci_check "$tree" "$2"
  printf '%b' "$4" >"$tmp/want.out"
  printf '%b' "$5" >"$tmp/want.err"
  rm -rf "$tmp/tmpdir" && mkdir "$tmp/tmpdir"
  (cd "$tmp" && export "${callers[@]}" && TMPDIR=$tmp/tmpdir bash "$tree/.ci/run" ${args[@]+"${args[@]}"}) \
    >"$tmp/out" 2>"$tmp/got.err" ||
    status=$?
  ci_untimed "$tmp/out" >"$tmp/got.out"
  verdict "$name" "$tmp" 'out err' "$6" "$status" "args: $3" "rules: $2"
  expect "$name: TMPDIR left as it was" '' "$(ls -A "$tmp/tmpdir")"
}

# shellcheck disable=SC2016 # the rules expand their own
hold='echo "the rules hold, the caller'"'"'s: $(env | grep -c =the-callers)"'
fault='echo a fault >&2 && exit 1'
rules="== the tree's rules\nthe rules hold, the caller's: 0\n"
a="\n== 01-a\na, in 01-a, 0 entries, the caller's: 0\n== 01-a: N s\n"
b='\n== 02-b\nb\n== 02-b: N s\n'
fails='\n== 03-fails\nfails\n'
no_step='; the steps are: 01-a 02-b 03-fails 04-lines\n'

#      name                                    rules    args                 stdout                           stderr                                         status
driver 'the steps given, in that order'        "$hold"  '02-b 01-a'          "$rules$b$a\n== 2 steps: clean\n" ''                                            0
driver 'one step'                              "$hold"  '02-b'               "$rules$b\n== 1 step: clean\n"  ''                                              0
driver 'a step that fails fails the run'       "$hold"  '01-a 03-fails 02-b' "$rules$a$fails"                '== 03-fails failed\n'                          1
driver 'every step, in the order of names'     "$hold"  ''                   "$rules$a$b$fails"              '== 03-fails failed\n'                          1
driver 'a step that ends, its lines unrun'     "$hold"  '04-lines'           "$rules\n== 04-lines\nits own trap\n" "04-lines ended, and did not run these documented lines of its own:\n  echo four\n== 04-lines failed\n" 1
driver 'rules that do not hold: no step runs'  "$fault" '02-b'               "== the tree's rules\n"         "a fault\n== the tree's rules do not hold\n"   1
driver 'a typo is no step'                     "$hold"  '01-x'               ''                              "no step 01-x$no_step"                          2
driver 'a number alone is no step'             "$hold"  '01'                 ''                              "no step 01$no_step"                            2
driver 'a name with its .sh is no step'        "$hold"  '01-a.sh'            ''                              "no step 01-a.sh$no_step"                       2
driver 'no step among others: nothing runs'    "$hold"  '01-a 2'             ''                              "no step 2$no_step"                             2

finish

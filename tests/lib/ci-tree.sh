# shellcheck shell=bash
# A tree for CI's own code to run in, as the tests of the driver and of its
# library make it: what .ci/run and .ci/lib.sh are, and the tests' helpers
# that the library sources, copied from the project; steps, Markdown files,
# a table of documented lines and the tree's rules, .ci/check, of the
# test's own (tree-rules tests the project's).

# ci_tree SOURCE DIR: makes DIR such a tree, from the project at SOURCE,
# with no step, no Markdown file, an empty table, and rules that hold.
ci_tree() {
  mkdir -p "$2/.ci/steps" "$2/tests"
  cp -R "$1/.ci/run" "$1/.ci/lib.sh" "$1/.ci/lib" "$2/.ci/"
  cp -R "$1/tests/lib" "$2/tests/"
  : >"$2/tests/lib/documented-lines.sh"
  ci_check "$2" 'echo the rules hold'
}

# ci_check DIR BODY: DIR's tree's rules, .ci/check, a script whose lines
# after its shebang are BODY.
ci_check() {
  printf '#!/usr/bin/env bash\n%s\n' "$2" >"$1/.ci/check"
}

# ci_untimed OUT: the driver's output OUT, each step's time as N, as a
# check compares it.
ci_untimed() { sed -E 's/^(== [^ ]+): [0-9]+ s$/\1: N s/' "$1"; }

# ci_step DIR NAME BODY: the step NAME of DIR's, a script whose lines after
# its shebang are BODY.
ci_step() {
  printf '#!/usr/bin/env bash\n%s\n' "$3" >"$1/.ci/steps/$2.sh"
}

# shellcheck shell=bash
# A tree for CI's own code to run in, as the tests of the driver and of its
# library make it: what .ci/run and .ci/lib.sh are, and the tests' helpers
# that the library sources, copied from the project; steps, Markdown files
# and a table of documented lines of the test's own.

# ci_tree SOURCE DIR: makes DIR such a tree, from the project at SOURCE,
# with no step, no Markdown file and an empty table.
ci_tree() {
  mkdir -p "$2/.ci/steps" "$2/tests"
  cp -R "$1/.ci/run" "$1/.ci/lib.sh" "$1/.ci/lib" "$2/.ci/"
  cp -R "$1/tests/lib" "$2/tests/"
  : >"$2/tests/lib/documented-lines.sh"
}

# ci_table DIR NAME...: DIR's CONTRIBUTING.md, whose CI section's table
# names the steps NAME, in that order.
ci_table() {
  local dir=$1 name
  shift
  {
    printf '%s\n' '## CI' '' '| step | checks |' '|---|---|'
    # shellcheck disable=SC2016 # Markdown's backquotes
    for name; do printf '| `%s` | a step |\n' "$name"; done
  } >"$dir/CONTRIBUTING.md"
}

# ci_untimed OUT: the driver's output OUT, each step's time as N, as a
# check compares it.
ci_untimed() { sed -E 's/^(== [^ ]+): [0-9]+ s$/\1: N s/' "$1"; }

# ci_step DIR NAME BODY: the step NAME of DIR's, a script whose lines after
# its shebang are BODY.
ci_step() {
  printf '#!/usr/bin/env bash\n%s\n' "$3" >"$1/.ci/steps/$2.sh"
}

# shellcheck shell=bash
# shellcheck disable=SC2154 # project, work, copy, step and the table: .ci/lib.sh's, the step's and docs.sh's
# The documented lines, as a step runs them: each row of the table in
# tests/lib/documented-lines.sh that names the step, run as written and
# shown doing what the row says; what cannot run here, and why; and the
# tests that the table names, held to their lines.

# documented_excuse NAME: why the row NAME cannot run where this runs, or
# nothing where it can: only root can run a line of root's.
documented_excuse() {
  [[ -z ${documented_root[$1]} ]] || is_root || echo "only root can run it, and this is uid $EUID"
}

# documented_line_done LINE: the step has done with LINE: it ran it, or
# read it, as written, or said why it cannot run here; and
# documented_line_is_done LINE, whether it has.
documented_line_done() { printf '%s\n' "$1" >>"$work/documented-lines-done"; }
documented_line_is_done() { grep -qxF -- "$1" "$work/documented-lines-done"; }

# run_line SHOWS LINE [WRAPPER...]: runs LINE as written, in this directory,
# in a shell of its own started by the WRAPPERs, if any, its output shown
# and kept in $work/log; it must succeed and show SHOWS, as the table of
# documented lines says.
run_line() {
  local shows=$1 line=$2 status=0 kb
  shift 2
  echo "\$ $line"
  "$@" bash -c "$line" 2>&1 | tee "$work/log" || status=$?
  ((status == 0)) || die "status $status: $line"
  case $shows in
  -) ;;
  total)
    read -r _ kb _ </proc/meminfo
    [[ $(tail -n 1 "$work/log") == "$((kb / 1024))" ]] || die "not the live total: $line"
    ;;
  tests) all_ran "$work/log" ;;
  *) grep -qE -- "$shows" "$work/log" || die "no line of its output matches $shows: $line" ;;
  esac
  documented_line_done "$line"
}

# run_documented_line NAME [WRAPPER...]: runs the documented line NAME, as
# run_line does, where it can run here; otherwise says why not.
run_documented_line() {
  local name=$1 line excuse
  shift
  line=$(documented_text "$copy" "$name") || exit 1
  excuse=$(documented_excuse "$name")
  if [[ -n $excuse ]]; then
    ! is_root || die "as root, no documented line goes unrun, but this would, as $excuse: $line"
    echo "not run here, as $excuse: $line"
    documented_line_done "$line"
    return
  fi
  run_line "${documented_shows[$name]}" "$line" "$@"
}

# documented_lines_undone STEP DIR: the documented lines of STEP that its
# run, whose work directory was DIR, did not do with, a line each.
documented_lines_undone() {
  local name line work=$2
  for name in $(documented_by "$1"); do
    line=$(documented_text "$project" "$name") || exit 1
    documented_line_is_done "$line" 2>/dev/null || printf '%s\n' "$line"
  done
}

# run_documented_lines: runs each documented line of the step's own that it
# has not run yet, in the order of the table: a step calls it once its tree
# is ready, and its end does, for those left.
run_documented_lines() {
  local name line
  for name in $(documented_by "$step"); do
    line=$(documented_text "$copy" "$name") || exit 1
    documented_line_is_done "$line" || run_documented_line "$name"
  done
}

# documented_tests TREE: each test that the table says runs a documented
# line is a test of TREE's suite that is given its own name, --test NAME, by
# which it takes from the table the lines that it must run, and fails where
# it does not run each; so, run strict there, it holds to them.
documented_tests() {
  local listed test missing=() nameless=()
  # Each test's command, then its name, as ctest -N -V gives them:
  # "N: Test command: ...", then "  Test #N: NAME".
  listed=$(ctest --test-dir "$1" -N -V | sed -n 's/^[0-9]*: Test command: //p; s/^ *Test *#[0-9]*: /name /p')
  for test in $(printf '%s\n' "${documented_runner[@]}" | sed -n 's/^test://p' | sort -u); do
    if ! grep -qxF -- "name $test" <<<"$listed"; then
      missing+=("$test")
    elif ! grep -B1 -xF -- "name $test" <<<"$listed" | grep -qF -- "\"--test\" \"$test\""; then
      nameless+=("$test")
    fi
  done
  ((${#missing[@]} == 0)) || die "the table of documented lines names tests that $1 does not have: ${missing[*]}"
  ((${#nameless[@]} == 0)) ||
    die "the table of documented lines names tests that $1 does not give their names, --test NAME, by which they take their lines: ${nameless[*]}"
  [[ $(cache "$1" TALVOMEMINFO_STRICT_TESTS) == ON ]] || die "$1: not a strict build, where a test that skips passes"
}

# shellcheck shell=bash
# shellcheck disable=SC2154 # project, work, copy, step and the table: .ci/lib.sh's, the step's and docs.sh's
# What every step starts with: its work directory, which .ci/run made for
# it alone, and a copy of the tree in it, where it builds all that it reads;
# and how it ends.

die() {
  echo "$*" >&2
  exit 1
}

# work_directory: the step's work directory, in work: the empty one that
# .ci/run made for this step alone, as CI_WORK, and removes. At its end,
# the step runs each documented line of its own that it has not run yet:
# an EXIT trap does, so a step sets none of its own.
work_directory() {
  step=$(basename "$0" .sh)
  [[ -n ${CI_WORK:-} && -d $CI_WORK && -z $(ls -A "$CI_WORK") ]] ||
    die "$step: no empty work directory of its own: run it as bash .ci/run $step"
  work=$CI_WORK
  : >"$work/documented-lines-done"
  trap 'step_end $?' EXIT
}

# copy_of_tree: moves into a copy of the tree as it stands, uncommitted
# changes and all, without its builds and history, at a path with a space,
# a comma and an equals sign, in copy; the build directories of the
# checkout stay as they were.
copy_of_tree() {
  copy="$work/talvo meminfo, v=1"
  copy_tree "$project" "$copy"
  cd "$copy" || exit
}

# step_end STATUS: the step ends with STATUS; where it has succeeded, it
# first runs, in its copy of the tree, each documented line of its own that
# it has not run, as run_documented_lines does.
step_end() {
  (($1 == 0)) || exit "$1"
  [[ -n $(documented_by "$step") ]] || return 0
  cd "${copy:?$step has documented lines, and made no copy of the tree to run them in}" || exit
  run_documented_lines
}

# is_root: this runs as root, who may install and run every documented line.
is_root() { ((EUID == 0)); }

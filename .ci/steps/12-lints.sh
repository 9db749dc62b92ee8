#!/usr/bin/env bash
# The lints, a row each: each first fails on its bad sample, .ci/samples/
# NAME.*, then passes on the tree's files of its kind; that the files of a
# kind are all there are of it is a rule of the tree's (.ci/rules.sh).
set -euo pipefail
# shellcheck source=.ci/lib.sh
. "$(dirname "$0")/../lib.sh"
work_directory
copy_of_tree

packages readme
# clang-format and clang-tidy of one LLVM release, which every Debian that
# CI runs on ships (bookworm beside an older default): the same verdict on
# each, and every check that .clang-tidy names known to it.
llvm=19
# clang-tidy reads the compile commands of a tree of its own, configured.
configure "$work/lint.log" env CXX=g++ cmake -S . -B "$work/trees/lint" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
# Its "N warnings generated" lines count warnings in system headers, which
# it does not show; the status still comes from clang-tidy through pipefail.
tidy() {
  "clang-tidy-$llvm" --config-file=.clang-tidy -p "$work/trees/lint" --quiet "$@" 2>&1 |
    sed '/^[0-9]* warnings\{0,1\} generated\.$/d'
}
# A clang-tidy that lacks a check runs without it, and says nothing: each
# check and option that a configuration names must be this one's.
tidy_checks() {
  local config
  for config; do
    "clang-tidy-$llvm" --config-file="$config" --verify-config >/dev/null ||
      { echo "$config names what clang-tidy-$llvm lacks (above)" >&2 && return 1; }
  done
}
# A script and what it sources take shellcheck a core of its own: the
# scripts are checked side by side, a process each.
shellcheck_each() { printf '%s\0' "$@" | xargs -0 -n 1 -P "$(nproc)" shellcheck -x; }
# Prose is what is neither an indented block (code, or a table's continuation
# in a list) nor a table row.
prose_width() {
  awk 'length > 80 && !/^(    |\t| *\|)/ { print FILENAME ":" FNR ": " $0; long = 1 } END { exit long }' "$@"
}
# lint NAME PACKAGE KIND COMMAND...: COMMAND, from the Debian PACKAGE (- for
# none), fails on the sample of NAME, then passes on every file of KIND:
# cpp, shell, python, markdown or tidy-config.
lint() {
  local name=$1 package=$2 kind=$3 sample files=()
  shift 3
  [[ $package == - ]] || packages "$package"
  sample=$(find "$ci/samples" -name "$name.*")
  [[ -n $sample && $sample != *$'\n'* ]] || die "$name: no one sample .ci/samples/$name.*"
  if "$@" "$sample" >"$work/log" 2>&1; then
    cat "$work/log"
    die "$name passed its bad sample, $sample"
  fi
  case $kind in
  cpp) mapfile -t files < <(tree_files '\.(cpp|cc|hpp|h)$') ;;
  shell) mapfile -t files < <(shell_scripts) ;;
  python) mapfile -t files < <(python_scripts) ;;
  markdown) mapfile -t files < <(markdown_files) ;;
  tidy-config) mapfile -t files < <(tree_files '(^|/)\.clang-tidy$') ;;
  esac
  ((${#files[@]})) || die "$name: no file of kind $kind"
  "$@" "${files[@]}" || die "$name: not clean"
  echo "$name: clean on ${#files[@]} files, and fails on its sample"
}
#    name         package              kind         command
lint format       "clang-format-$llvm" cpp          "clang-format-$llvm" --dry-run --Werror
lint tidy-checks  "clang-tidy-$llvm"   tidy-config  tidy_checks
lint tidy         "clang-tidy-$llvm"   cpp          tidy
# Every check on the code; its "information" class is only about cppcheck's
# own run (system headers it did not read, which checkers ran).
lint cppcheck     cppcheck             cpp          cppcheck --enable=style,unusedFunction --inline-suppr --error-exitcode=1 -q
lint shellcheck   shellcheck           shell        shellcheck_each
lint pyflakes     pyflakes3            python       pyflakes3
lint prose        -                    markdown     prose_width

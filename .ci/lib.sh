# shellcheck shell=bash
# What the steps of .ci/steps share, and the driver's checks. Sourcing it
# sets the shell's strict options and defines; it makes nothing and changes
# no directory. A step begins in so many words: it takes the work directory
# that .ci/run made for it, then a copy of the tree in it, where it builds
# all that it reads.
set -euo pipefail
ci=$(CDPATH='' cd -- "${BASH_SOURCE[0]%/*}" && pwd)
project=${ci%/.ci}
# The helpers that the tests use too: the needs and the private namespace,
# the cache and the compile commands, the documented lines.
# shellcheck source=tests/lib/needs.sh
. "$project/tests/lib/needs.sh"
# shellcheck source=tests/lib/tree.sh
. "$project/tests/lib/tree.sh"
# shellcheck source=tests/lib/docs.sh
. "$project/tests/lib/docs.sh"

die() {
  echo "$*" >&2
  exit 1
}

# --- A step's work directory and its copy of the tree.

# work_directory: the step's work directory, in work: the empty one that
# .ci/run made for this step alone, as CI_WORK, and removes. At its end, the
# step must have run each documented line that the table gives it: an EXIT
# trap checks, so a step sets none of its own.
work_directory() {
  step=$(basename "$0" .sh)
  [[ -n ${CI_WORK:-} && -d $CI_WORK && -z $(ls -A "$CI_WORK") ]] ||
    die "$step: no empty work directory of its own: run it as bash .ci/run $step"
  work=$CI_WORK
  : >"$work/documented-lines-run"
  trap 'step_end $?' EXIT
}

# copy_of_tree: moves into a copy of the tree as it stands, uncommitted
# changes and all, without its builds and history, at a path with a space,
# a comma and an equals sign, in copy; the build directories of the
# checkout stay as they were.
copy_of_tree() {
  copy="$work/talvo meminfo, v=1"
  copy_tree "$project" "$copy"
  cd "$copy"
}

# copy_tree FROM TO: the tree at FROM, without its builds and its history.
copy_tree() {
  mkdir -p "$2"
  tar -C "$1" --exclude=./build --exclude=./.git -cf - . | tar -C "$2" -xf -
}

# step_end STATUS: the step ends with STATUS, or fails where it did not run
# each of its documented lines that can run here.
step_end() {
  local name line unrun=()
  (($1 == 0)) || exit "$1"
  for name in $(documented_by "$step"); do
    line=$(documented_text "${copy:-$project}" "$name") || exit 1
    ! documented_line_has_run "$line" || continue
    [[ -z $(documented_excuse "$name") ]] || continue
    unrun+=("$line")
  done
  ((${#unrun[@]} == 0)) || die "$step ended, and did not run these documented lines of its own:$(printf '\n  %s' "${unrun[@]}")"
}

# --- The tree's files.

# tracked [ERE]: the tree's files, a path a line: those that git tracks or
# would track, where the tree is a checkout of its own, and otherwise every
# file but the builds'; with an extended regex, only the paths that it
# matches.
tracked() {
  {
    if [[ $(git -C "$project" rev-parse --show-toplevel 2>/dev/null) == "$project" ]]; then
      git -C "$project" ls-files -co --exclude-standard
    else
      (cd "$project" && find . -path ./build -prune -o -path ./.git -prune -o -type f -print | sed 's|^\./||')
    fi
  } | grep -E -- "${1:-.}" | while IFS= read -r file; do
    [[ -f $project/$file ]] && printf '%s\n' "$file"
  done | sort -u
}
# tree_files [ERE]: those of the tracked files that are the project's own:
# not the lints' bad samples.
tree_files() { tracked "$@" | grep -v '^\.ci/samples/'; }
# shebang_of ERE: the project's files whose shebang names an interpreter
# that the extended regex matches, directly or through env.
shebang_of() {
  tree_files | while IFS= read -r file; do
    ! head -n 1 "$project/$file" | grep -qE '^#! *(/usr)?/bin/(env +(-S +)?)?('"$1"')( |$)' ||
      printf '%s\n' "$file"
  done
}
# shell_scripts: the project's shell scripts: those with a shell's shebang,
# and those that say `# shellcheck shell=`, which are sourced.
shell_scripts() {
  {
    shebang_of '(ba|da)?sh'
    tree_files | while IFS= read -r file; do
      ! grep -qE '^# shellcheck shell=' "$project/$file" || printf '%s\n' "$file"
    done
  } | sort -u
}
# python_scripts: the project's Python: by name, or by a python shebang.
python_scripts() { { tree_files '\.py$' && shebang_of 'python3?'; } | sort -u; }
markdown_files() { tree_files '\.md$'; }
# contributing_table SECTION: what the first column of the table in
# CONTRIBUTING's section SECTION names, a line each.
contributing_table() {
  # shellcheck disable=SC2016 # Markdown's backquotes, not the shell's
  sed -n '/^## '"$1"'$/,/^## /s/^| `\([^`]*\)` |.*/\1/p' "$project/CONTRIBUTING.md"
}

# --- What the machine has.

# packages NAME...: the Debian packages NAME are installed, where the NAME
# `readme` stands for those of the README's apt-get line; root installs
# what is missing, an ordinary user cannot.
packages() {
  local name line missing=() wanted=()
  for name; do
    if [[ $name == readme ]]; then
      line=$(documented_text "$project" apt) || exit 1
      read -r -a line_packages <<<"${line##*--no-install-recommends }"
      wanted+=("${line_packages[@]}")
    else
      wanted+=("$name")
    fi
  done
  for name in "${wanted[@]}"; do
    [[ $(dpkg-query -W -f '${db:Status-Status}' "$name" 2>/dev/null) == installed ]] || missing+=("$name")
  done
  ((${#missing[@]})) || return 0
  ((EUID == 0)) || die "not installed, and only root can install them: ${missing[*]}"
  echo "installing: ${missing[*]}"
  apt-get update -q >/dev/null
  apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# --- The documented lines (tests/lib/docs.sh).

# documented_excuse NAME: why the row NAME cannot run where this runs, or
# nothing where it can: only root can run a line of root's.
documented_excuse() {
  [[ -z ${documented_root[$1]} ]] || ((EUID == 0)) || echo "only root can run it, and this is uid $EUID"
}

# documented_line_ran LINE: the step ran LINE as written; and
# documented_line_has_run LINE, whether it has.
documented_line_ran() { printf '%s\n' "$1" >>"$work/documented-lines-run"; }
documented_line_has_run() { grep -qxF -- "$1" "$work/documented-lines-run"; }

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
  documented_line_ran "$line"
}

# run_documented_line NAME [WRAPPER...]: runs the documented line NAME, as
# run_line does, where it can run here; otherwise says why not.
run_documented_line() {
  local name=$1 line excuse
  shift
  line=$(documented_text "$copy" "$name") || exit 1
  excuse=$(documented_excuse "$name")
  if [[ -n $excuse ]]; then
    echo "not run here, as $excuse: $line"
    return
  fi
  run_line "${documented_shows[$name]}" "$line" "$@"
}

# run_documented_lines: runs each documented line of the step's own that it
# has not run yet, in the order of the table.
run_documented_lines() {
  local name line
  for name in $(documented_by "$step"); do
    line=$(documented_text "$copy" "$name") || exit 1
    documented_line_has_run "$line" || run_documented_line "$name"
  done
}

# documented_lines_check STEP...: every documented line of the tree's
# Markdown files is matched by exactly one row of the table, and each row by
# exactly one line, of its own file; each row is run by one of the STEPs or
# by a test, which says itself what the run shows; and each ctest line that
# runs tests, there and in CI's scripts, says --no-tests=error, without
# which a build that registers no test at all passes.
documented_lines_check() {
  local file line name rows files wrong=() ctest_lines=()
  local -A known_steps=() matched=()
  for name; do known_steps[$name]=1; done
  files=$(markdown_files)
  while IFS= read -r file; do
    while IFS= read -r line; do
      [[ ! $line =~ (^|[[:space:]\;\&\|\(])ctest\  ]] || ctest_lines+=("$file: $line")
      rows=()
      for name in "${documented_names[@]}"; do
        [[ ${documented_file[$name]} == "$file" && $line =~ ${documented_pattern[$name]} ]] || continue
        rows+=("$name")
        matched[$name]=$((${matched[$name]:-0} + 1))
      done
      ((${#rows[@]} == 1)) || wrong+=("$file: a line matched by ${#rows[@]} rows${rows[*]:+ (${rows[*]})}: $line")
    done < <(documented_lines "$project/$file")
  done <<<"$files"
  for name in "${documented_names[@]}"; do
    grep -qxF -- "${documented_file[$name]}" <<<"$files" ||
      wrong+=("the row $name: ${documented_file[$name]} is not a Markdown file of the tree")
    ((${matched[$name]:-0} == 1)) ||
      wrong+=("the row $name: ${documented_pattern[$name]} matches ${matched[$name]:-no} lines of ${documented_file[$name]}")
    if [[ ${documented_runner[$name]} == test:?* ]]; then
      [[ ${documented_shows[$name]} == - ]] ||
        wrong+=("the row $name: run by a test, which says itself what it shows, not ${documented_shows[$name]}")
    elif [[ ! -v known_steps[${documented_runner[$name]}] ]]; then
      wrong+=("the row $name: run by ${documented_runner[$name]}, which is no step")
    fi
    [[ ${documented_root[$name]} =~ ^(root)?$ ]] || wrong+=("the row $name: ${documented_root[$name]}, not root")
  done
  # CI's own ctest lines too, but for its comments.
  while IFS= read -r file; do
    mapfile -t -O "${#ctest_lines[@]}" ctest_lines < <(grep -vE '^[[:space:]]*#' "$project/$file" |
      grep -E '(^|[[:space:];&|(])ctest ' | sed "s|^|$file: |")
  done < <(shell_scripts | grep '^\.ci/')
  # Each ctest command of a line, up to the next operator.
  for line in "${ctest_lines[@]}"; do
    while IFS= read -r command; do
      [[ $command == *--no-tests=error* || $command =~ \ (-N|--show-only)([=\ ]|$) ]] ||
        wrong+=("a ctest line that runs tests without --no-tests=error: $line")
    done < <(grep -oE '(^|[[:space:];&|(])ctest [^;&|)]*' <<<"${line#*: }")
  done
  ((${#wrong[@]} == 0)) || die "the documented lines, as tests/lib/documented-lines.sh has them:$(printf '\n  %s' "${wrong[@]}")"
}

# proven WHAT CONDITION: appends to the array proof a wrapper that runs the
# rest of its line only where the bash CONDITION holds, in the surroundings
# that what comes before it on the line made, as the command after it gets
# them; elsewhere it fails, saying that WHAT does not hold there. A step
# puts it just before the command that runs the suite.
proven() {
  # shellcheck disable=SC2016 # the wrapper expands its own arguments
  proof+=(bash -c 'if eval "$1"; then shift 2 && exec "$@"; fi; echo "not so where the suite runs: $2" >&2; exit 1'
    bash "$2" "$1")
}

# all_ran LOG: the ctest run whose output is LOG ran at least one test, and
# every test it has: none failed, and none shows "Not Run".
all_ran() {
  grep -qE '^100% tests passed, 0 tests failed out of [1-9]' "$1" || die "not every test passed: $1"
  ! grep -q 'Not Run' "$1" || die "a test did not run: $(grep 'Not Run' "$1")"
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

# --- The builds that the steps make.

# configure LOG COMMAND...: a configure by COMMAND, its output in LOG, that
# reads every switch it is given: given one more that nothing reads, it
# names that one alone.
configure() {
  local log=$1
  shift
  local unread_named
  "$@" "$(unread_switch)" >"$log" 2>&1 || { cat "$log"; die "configure failed: $*"; }
  unread_named=$(unread "$log")
  [[ -n $unread_named ]] || { cat "$log"; die "configure named no switch unread, not even $unread_probe: $*"; }
  [[ $unread_named == "$unread_probe" ]] ||
    { cat "$log"; die "CMake did not read switches it was given, $(paste -sd ' ' <<<"$unread_named"): $*"; }
}

strict=(-DTALVOMEMINFO_STRICT_TESTS=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=ON)

# built DIR WHAT...: the tree DIR is a strict build with warnings as errors
# of what its step names: its runtime or sanitizers, its build type or its
# configurations.
built() {
  local dir=$1 what binary=$1/meminfo/talvomeminfo symbols='' dynamic='' words=()
  shift
  [[ $(cache "$dir" TALVOMEMINFO_STRICT_TESTS) == ON ]] || die "$dir: not a strict build"
  [[ -z $(cache "$dir" CMAKE_CONFIGURATION_TYPES) ]] || binary=$dir/meminfo/Release/talvomeminfo
  [[ $(cache "$dir" CMAKE_COMPILE_WARNING_AS_ERROR) == ON ]] || die "$dir: warnings are not errors"
  compile_command "$dir" "$(tool_object "$dir" Release)" words || die "$dir: no compile command for the tool"
  printf '%s\n' "${words[@]}" | grep -qx -- -Werror || die "$dir: the tool is compiled without -Werror"
  [[ -x $binary ]] || die "$dir: no tool built"
  symbols=$(nm "$binary")
  dynamic=$(readelf -dW --dyn-syms "$binary")
  for what; do
    case $what in
    # libc++'s names are in its inline namespace std::__1, libstdc++'s are not.
    libc++) grep -q '_ZNSt3__1' <<<"$symbols" && ! grep -q '_ZNSt7__cxx11' <<<"$symbols" ;;
    sanitizers) grep -q ' __asan_init' <<<"$dynamic" && grep -q ' __ubsan_handle_' <<<"$dynamic" ;;
    shared-runtime) grep -q 'NEEDED.*\[libstdc++\.so' <<<"$dynamic" ;;
    type=*) [[ $(cache "$dir" CMAKE_BUILD_TYPE) == "${what#type=}" ]] ;;
    configurations=*) [[ $(cache "$dir" CMAKE_CONFIGURATION_TYPES) == "${what#configurations=}" ]] ;;
    *) false ;;
    esac || die "$dir: not built as $what"
  done
  echo "$dir: a strict build with warnings as errors${*:+, $*}"
}

# readme_configure: configures `build`, the README's tree, as the README's
# commands do but strict, with g++ and warnings as errors.
readme_configure() { configure "$work/configure.log" env CXX=g++ cmake -S . -B build "${strict[@]}"; }

# readme_tree: `build`, the README's tree, configured so and built.
readme_tree() {
  readme_configure
  cmake --build build -j "$(nproc)" >"$work/build.log" 2>&1 || { cat "$work/build.log"; die "build failed"; }
  built build type=Release
}

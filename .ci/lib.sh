# shellcheck shell=bash
# What the steps of .ci/steps share; each step sources it first. A step
# works in a copy of the tree as it stands, uncommitted changes and all, at
# a path with a space, a comma and an equals sign, so that the build
# directories of the checkout stay as they were; the copy and every file a
# step keeps are in the work directory, which .ci/run makes for the whole
# run (CI_WORK), or which a step run by itself makes for itself. Each step
# builds with the compiler and the flags that it names, not the caller's.
set -euo pipefail
unset CXX CXXFLAGS CPPFLAGS LDFLAGS DESTDIR CMAKE_GENERATOR CMAKE_BUILD_TYPE CMAKE_CONFIGURATION_TYPES \
  CMAKE_TOOLCHAIN_FILE CMAKE_EXPORT_COMPILE_COMMANDS CMAKE_INSTALL_MODE
ci=$(cd "${BASH_SOURCE[0]%/*}" && pwd)
source=${ci%/.ci}
# The helpers that the tests use too: the private namespace, the cache, the
# compile commands, the docs' command lines.
# shellcheck source=tests/lib/needs.sh
. "$source/tests/lib/needs.sh"
# shellcheck source=tests/lib/tree.sh
. "$source/tests/lib/tree.sh"
# shellcheck source=tests/lib/docs.sh
. "$source/tests/lib/docs.sh"

die() {
  echo "$*" >&2
  exit 1
}

if [[ -n ${CI_WORK:-} ]]; then
  work=$CI_WORK
else
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
# The documented command lines that have run as written, a line each; and
# those that cannot run here, each after the reason, a tab between.
ran=$work/ran
cannot=$work/cannot-run
touch "$ran" "$cannot"

# tracked [ERE]: the tree's files, a path a line: those that git tracks or
# would track, where the tree is a checkout, and otherwise every file but
# the builds'; with an extended regex, only the paths that it matches. The
# lints' bad samples are not the tree's.
tracked() {
  {
    git -C "$source" ls-files -co --exclude-standard 2>/dev/null ||
      (cd "$source" && find . -path ./build -prune -o -path ./.git -prune -o -type f -print | sed 's|^\./||')
  } | grep -E -- "${1:-.}" | grep -v '^\.ci/samples/' | while IFS= read -r file; do
    [[ -f $source/$file ]] && printf '%s\n' "$file"
  done | sort -u
}
# shell_scripts: the tree's shell scripts: those with a shell's shebang, and
# those that say `# shellcheck shell=`, which are sourced.
shell_scripts() {
  tracked | while IFS= read -r file; do
    if head -n 1 "$source/$file" | grep -qE '^#! *(/usr)?/bin/(env +(-S +)?)?(ba|da)?sh( |$)' ||
      grep -qE '^# shellcheck shell=' "$source/$file"; then
      printf '%s\n' "$file"
    fi
  done
}
markdown_files() { tracked '\.md$'; }
# contributing_table SECTION: what the first column of the table in
# CONTRIBUTING's section SECTION names, a line each.
contributing_table() {
  # shellcheck disable=SC2016 # Markdown's backquotes, not the shell's
  sed -n '/^## '"$1"'$/,/^## /s/^| `\([^`]*\)` |.*/\1/p' CONTRIBUTING.md
}

# copy_tree FROM TO: the tree at FROM, without its builds and its history.
copy_tree() {
  mkdir -p "$2"
  tar -C "$1" --exclude=./build --exclude=./.git -cf - . | tar -C "$2" -xf -
}
copy="$work/talvo meminfo, v=1"
[[ -d $copy ]] || copy_tree "$source" "$copy"
cd "$copy"

# packages NAME...: the Debian packages NAME are installed, where the NAME
# `readme` stands for those of the README's apt-get line; root installs
# what is missing, an ordinary user cannot.
packages() {
  local name line missing=() wanted=()
  for name; do
    if [[ $name == readme ]]; then
      line=$(documented_line README.md '^apt-get ')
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

# documented_line FILE PATTERN: the one command line of FILE's blocks that
# the extended regex PATTERN matches.
documented_line() {
  local line
  line=$(documented "$1" | grep -E -- "$2") || die "no command line of $1 matches $2"
  [[ $line != *$'\n'* ]] || die "more than one command line of $1 matches $2:"$'\n'"$line"
  printf '%s\n' "$line"
}

# The documented command lines that the steps run as written, a row each:
# its NAME, the FILE that gives it, an extended regex that matches it alone
# there, and what its run must show beside status 0: `-` nothing more,
# `total` the live total as its last line, `tests` a ctest run that ran
# every test, or else an extended regex that a line of its output matches.
# (The workflows step runs a line for each preset, CONTRIBUTING's among
# them, and the debhelper step puts the README's rules in a trial package.)
declare -A doc_file=() doc_pattern=() doc_shows=()
doc_line() { doc_file[$1]=$2 doc_pattern[$1]=$3 doc_shows[$1]=$4; }
#        name      file             pattern                        shows
doc_line apt       README.md        '^apt-get '                    -
doc_line run       README.md        'build/meminfo/talvomeminfo$'  total
doc_line man       README.md        '^man -l '                     '^TALVOMEMINFO\(1\)'
doc_line test      README.md        '^cmake .*&& ctest '           tests
doc_line list      CONTRIBUTING.md  '^ctest --test-dir build -N$'  '^Total Tests: [1-9]'
doc_line one-test  CONTRIBUTING.md  '^ctest --test-dir build -R '  '^100% tests passed, 0 tests failed out of 1$'
doc_line by-hand   CONTRIBUTING.md  '^cd build/tests && bash '     '^[1-9][0-9]* passed, 0 failed$'
doc_line seed      CONTRIBUTING.md  '^tests/differential.py '      '^[1-9][0-9]* passed, 0 failed$'
doc_line one-step  CONTRIBUTING.md  '^bash .ci/run [^ ]+$'         '^== 1 step: clean$'
doc_line bench     bench/README.md  '^bench/benchmark.sh'          '^binary: /.*/build/meminfo/talvomeminfo \(Release\)$'

# run_line SHOWS LINE [WRAPPER...]: records LINE as run, then runs it as
# written, in this directory, in a shell of its own started by the
# WRAPPERs, if any, its output shown and kept in $work/log; it must succeed
# and show SHOWS, as the rows above say.
run_line() {
  local shows=$1 line=$2 status=0 kb
  shift 2
  printf '%s\n' "$line" >>"$ran"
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
}

# run_documented NAME [WRAPPER...]: runs the documented line of the row NAME.
run_documented() {
  [[ -v doc_file[$1] ]] || die "no documented line is named $1"
  local name=$1 line
  shift
  line=$(documented_line "${doc_file[$name]}" "${doc_pattern[$name]}")
  run_line "${doc_shows[$name]}" "$line" "$@"
}

# cannot_run NAME WHY: the documented line of the row NAME cannot run
# here, for the reason WHY.
cannot_run() {
  printf '%s\t%s\n' "$2" "$(documented_line "${doc_file[$1]}" "${doc_pattern[$1]}")" >>"$cannot"
}

# all_ran LOG: the ctest run whose output is LOG ran at least one test, and
# every test it has: none failed, and none shows "Not Run".
all_ran() {
  grep -qE '^100% tests passed, 0 tests failed out of [1-9]' "$1" || die "not every test passed: $1"
  ! grep -q 'Not Run' "$1" || die "a test did not run: $(grep 'Not Run' "$1")"
}

# suite_lines TREE: records the documented lines that the tests of TREE
# said, in their last run, that they ran as written.
suite_lines() {
  local log=$1/Testing/Temporary/LastTest.log
  [[ -f $log ]] || die "$1 has run no test"
  sed -n 's/^# ran as written: //p' "$log" >>"$ran"
}

# configure LOG COMMAND...: a configure by COMMAND, its output in LOG, that
# reads every switch it is given: given one more that nothing reads, it
# names that one alone.
configure() {
  local log=$1
  shift
  "$@" "$(unread_switch)" >"$log" 2>&1 || { cat "$log"; die "configure failed: $*"; }
  [[ $(unread "$log") == "$unread_probe" ]] || { cat "$log"; die "CMake did not read a switch it was given: $*"; }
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

# readme_tree: `build`, configured so here where no step has yet, and built.
readme_tree() {
  [[ -e build/CMakeCache.txt ]] || readme_configure
  cmake --build build -j "$(nproc)" >"$work/build.log" 2>&1 || { cat "$work/build.log"; die "build failed"; }
  built build type=Release
}

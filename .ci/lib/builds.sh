# shellcheck shell=bash
# shellcheck disable=SC2154 # project, work, copy, step and the table: .ci/lib.sh's, the step's and docs.sh's
# The builds that the steps make, and the runs of the suite on them: a
# configure that reads every switch it is given, a tree strict and built as
# a step says, the README's own tree, and what a run of the suite must show
# and where it must run.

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
# commands do but strict, with g++ and warnings as errors; every need of
# the tests is met where a step builds it, and configure says so by saying
# nothing of tests that cannot run.
readme_configure() {
  configure "$work/configure.log" env CXX=g++ cmake -S . -B build "${strict[@]}"
  ! grep -q '^Tests that will' "$work/configure.log" ||
    { cat "$work/configure.log"; die "configure names tests that cannot run, where every need is met"; }
}

# readme_tree: `build`, the README's tree, configured so and built.
readme_tree() {
  readme_configure
  cmake --build build -j "$(nproc)" >"$work/build.log" 2>&1 || { cat "$work/build.log"; die "build failed"; }
  built build type=Release
}

# listed_presets KIND: the presets of KIND (configure, workflow, test) that
# cmake lists, a name a line; fails, saying so, where it cannot.
listed_presets() {
  local listed
  listed=$(cmake --list-presets="$1") || die "cmake cannot list the $1 presets"
  sed -n 's/^  "\([^"]*\)".*/\1/p' <<<"$listed"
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

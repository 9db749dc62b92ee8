#!/usr/bin/env bash
# One configuration of the build, a row of the table in tests/CMakeLists.txt:
# a fresh tree, configured as a packager would and with nothing of the
# caller's environment, its tool built and the tree installed with DESTDIR,
# must be what the row says it is. Run as: configuration.sh --compiler
# COMPILER --source SOURCE --generator GENERATOR --prefix PREFIX --bindir
# BINDIR --mandir MANDIR --runpath RUNPATH --runtime RUNTIME --fortify
# FORTIFY, and any of:
#   --arg ARG           an argument of the configure line, as many as there are
#   --tree DIR          where the tree goes, for other tests to read; by
#                       default a scratch directory
#   --tests on          configured with the tests, as `cmake -S . -B build`
#                       is; by default without them
#   --again on          configured first without the ARGs, where the build
#                       gives _FORTIFY_SOURCE in each configuration, then
#                       again with them, as by a packager who changes a
#                       tree's flags
#   --linker rpath-ld   links with fixtures/rpath-ld/ld in place of the
#                       system's ld, which writes DT_RPATH unless asked for
#                       DT_RUNPATH and stamps its name as the build ID
#   --refuses FLAG      compiles with fixtures/refusing-compiler/c++ in front
#                       of COMPILER, which refuses FLAG, as an older one would
#   --line NAME --test TEST
#                       configures with the documented line NAME, run as
#                       written in a copy of SOURCE, with COMPILER as CXX
#                       and GENERATOR as CMAKE_GENERATOR, in place of the
#                       ARGs; TEST is this test's name, by which the table
#                       of documented lines gives it that line alone
#   --flags-preset NAME the configure preset NAME of SOURCE's presets gives
#                       CXXFLAGS and LDFLAGS, as a distribution's tooling does
#   --cxxflags FLAGS    the packager's own CXXFLAGS, which CMake takes into
#                       CMAKE_CXX_FLAGS at a tree's first configure; in place
#                       of a preset's
# BINDIR and MANDIR are the install's directories, as CMAKE_INSTALL_BINDIR
# and CMAKE_INSTALL_MANDIR give them: relative to PREFIX, or absolute.
# RUNPATH is the executable's, or - for none; RUNTIME, linked-in or shared;
# FORTIFY, CONFIG=OUTCOME for each configuration that the tree has, the last
# of which is built and installed, where OUTCOME is what comes of
# _FORTIFY_SOURCE: given (the build gives 2), kept:LEVEL (the compiler's or
# the flags' level stands), unoptimised or undefined (by the flags).
# shellcheck disable=SC2154 # inputs and scratch assign the variables named
# shellcheck source-path=SCRIPTDIR source=lib/harness.sh
. "$(dirname "$0")/lib/harness.sh"
# shellcheck source-path=SCRIPTDIR source=lib/tree.sh
. "$(dirname "$0")/lib/tree.sh"
# shellcheck source-path=SCRIPTDIR source=lib/elf.sh
. "$(dirname "$0")/lib/elf.sh"
# shellcheck source-path=SCRIPTDIR source=lib/page.sh
. "$(dirname "$0")/lib/page.sh"
# shellcheck source-path=SCRIPTDIR source=lib/docs.sh
. "$(dirname "$0")/lib/docs.sh"
inputs compiler:program source:dir generator:text prefix:text bindir:text mandir:text runpath:text \
  'runtime:linked-in|shared' fortify:text arg:words? tree:text? tests:on? again:on? linker:rpath-ld? \
  refuses:text? line:text? test:text? flags-preset:text? cxxflags:text? -- "$@"
scratch tmp
fixtures=$(cd "$(dirname "$0")/fixtures" && pwd)
[[ $generator != Ninja* ]] || need ninja
read -r -a outcomes <<<"$fortify"
configurations=("${outcomes[@]%%=*}")
config=${configurations[-1]}

# The packager's environment holds nothing of the caller's, but the flags
# the row gives it.
packager=("${clean_env[@]}")
[[ -z $cxxflags ]] || packager+=(CXXFLAGS="$cxxflags")
if [[ -n $flags_preset ]]; then
  [[ -z $cxxflags ]] || { fail "CXXFLAGS of its own or of the preset $flags_preset, not both"; finish; }
  preset=$(cmake -DPRESETS="$source/CMakePresets.json" -DPRESET="$flags_preset" \
    -P "$(dirname "$0")/lib/presets.cmake" 2>&1) || { fail "the preset $flags_preset, read" "$preset"; finish; }
  packager+=(CXXFLAGS="$(sed -n 's/^CMAKE_CXX_FLAGS=//p' <<<"$preset")"
    LDFLAGS="$(sed -n 's/^CMAKE_EXE_LINKER_FLAGS=//p' <<<"$preset")")
fi
# CMake takes a list for a compiler that comes with arguments of its own.
compiler_list=$compiler
[[ -z $refuses ]] || compiler_list="$fixtures/refusing-compiler/c++;$refuses;$compiler"
[[ -z $linker ]] || arg+=("-DCMAKE_EXE_LINKER_FLAGS=-B'$fixtures/$linker/'")
[[ $tests == on ]] || arg+=(-DBUILD_TESTING=OFF)
# Beside the row's switches, one that nothing reads, for the check that
# each is read to be seen naming it. The README's line takes no switch but
# its own, to run as written: there the check rests on the other rows.
arg+=("$(unread_switch)")

# The tree is configured with the compiler under test, and records its
# compile commands for the checks below.
if [[ -n $line ]]; then
  if [[ $(documented_by "test:$test") != "$line" ]]; then
    fail "the table of documented lines gives test:$test the line $line alone" "$(documented_by "test:$test")"
    finish
  fi
  if ! line_text=$(documented_text "$source" "$line" 2>&1); then
    fail "the documented line $line" "$line_text"
    finish
  fi
  # The project, without any build tree or history that the checkout holds.
  mkdir "$tmp/source"
  cp -R "$source/CMakeLists.txt" "$source/cmake" "$source/meminfo" "$source/tests" "$tmp/source"
  tree=$tmp/source/build
  (cd "$tmp/source" && "${packager[@]}" CXX="$compiler" CMAKE_GENERATOR="$generator" \
    CMAKE_EXPORT_COMPILE_COMMANDS=ON bash -c "$line_text") >"$tmp/configure.log" 2>&1
else
  [[ -n $tree ]] || tree=$tmp/tree
  rm -rf "$tree"
  configure_line=(cmake -S "$source" -B "$tree" -G "$generator" -DCMAKE_CXX_COMPILER="$compiler_list"
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON)
  { [[ $again != on ]] || "${packager[@]}" "${configure_line[@]}" >"$tmp/first.log" 2>&1; } &&
    "${packager[@]}" "${configure_line[@]}" ${arg[@]+"${arg[@]}"} >"$tmp/configure.log" 2>&1
fi &&
  "${packager[@]}" cmake --build "$tree" --config "$config" --target talvomeminfo >"$tmp/build.log" 2>&1 &&
  (umask 077 && "${packager[@]}" DESTDIR="$tmp/root" cmake --install "$tree" --config "$config") \
    >"$tmp/install.log" 2>&1
status=$?
if ((status != 0)); then
  fail "configured, built and installed" "$(tail -n 20 "$tmp"/*.log)"
  finish
fi
binary=$tmp/root/$(install_path "$prefix" "$bindir")/talvomeminfo

# Its probes keep quiet where a flag does not apply, and it read every
# variable it was given, but the one that nothing reads.
expect 'configure: no probe prints Failed' '' "$(grep -e '- Failed' "$tmp/configure.log")"
expect 'configure: every variable it was given is read, but the unread probe' \
  "$([[ -n $line ]] || echo "$unread_probe")" "$(unread "$tmp/configure.log")"
built_types=$(cache "$tree" CMAKE_CONFIGURATION_TYPES)
built_types=${built_types:-$(cache "$tree" CMAKE_BUILD_TYPE)}
expect 'the build type' "${configurations[*]}" "${built_types//;/ }"
expect 'the prefix' "$prefix" "$(cache "$tree" CMAKE_INSTALL_PREFIX)"
expect 'installs there, in modes for every user' "$(layout "$prefix" "$bindir" "$mandir")" "$(listing "$tmp/root")"
expect 'the run path, a DT_RUNPATH' "$([[ $runpath == - ]] || echo "RUNPATH $runpath")" "$(runpath "$binary")"
# The man page's FILES names the run path, and speaks of one, exactly where
# there is one; its words are joined again where groff breaks the lines.
if lacks groff no_groff; then
  unmet "the page's FILES" "$no_groff"
else
  text=$(rendered "$tmp/root/$(install_path "$prefix" "$mandir")/man1/talvomeminfo.1")
  expect "the page's FILES: its entries, and whether it speaks of a run path" \
    "/proc/meminfo$([[ $runpath == - ]] || echo " $runpath"); run path: $([[ $runpath == - ]] && echo no || echo yes)" \
    "$(files <<<"$text" | paste -sd ' '); run path: $(section FILES <<<"$text" |
      tr -s ' \n' '  ' | grep -q 'run path' && echo yes || echo no)"
fi
# libc stays shared; the C++ runtime is linked in, unless the row says not.
expect 'the C++ runtime' "$runtime" "$(runtime "$binary")"
# The link keeps the symbol table, which the README's sizes and --strip rest
# on; no row's flags strip it at the link, as a packager's tooling strips
# the installed tool later.
expect 'the tool keeps its symbol table' .symtab "$(symbol_table "$binary")"
hardened "the tool" "$binary"

# What the row brings of its own does what it stands for, on a program of
# nothing, and shows in what it built: the linker's stamp, and the compiler
# in every compile command, without the flag it refuses, which the probes
# found out.
[[ -z $linker$refuses ]] || echo 'int main() { return 0; }' >"$tmp/nothing.cpp"
if [[ -n $linker ]]; then
  stamp=$(printf %s "$linker" | od -An -tx1 | tr -d ' \n')
  # Given a run path, and not asked for DT_RUNPATH.
  if linked=$("${packager[@]}" "${as_command[@]}" "$compiler" -B"$fixtures/$linker/" \
    -Wl,-rpath,/usr/lib/talvo "$tmp/nothing.cpp" -o "$tmp/nothing" 2>&1); then
    expect "fixtures/$linker/ld writes DT_RPATH where the link does not ask for DT_RUNPATH, and its stamp" \
      "RPATH /usr/lib/talvo; $stamp" "$(runpath "$tmp/nothing"); $(build_id "$tmp/nothing")"
  else
    fail "a program linked by fixtures/$linker/ld" "$linked"
  fi
  expect "linked by fixtures/$linker/ld" "$stamp" "$(build_id "$binary")"
fi
if [[ -n $refuses ]]; then
  refusing=("${packager[@]}" "${as_command[@]}" "$fixtures/refusing-compiler/c++" "$refuses"
    "$compiler" -c "$tmp/nothing.cpp" -o "$tmp/nothing.o")
  "${refusing[@]}" "$refuses" 2>/dev/null
  with="status $?$([[ ! -e $tmp/nothing.o ]] || echo ', an object')"
  "${refusing[@]}"
  without="status $?$([[ ! -e $tmp/nothing.o ]] || echo ', an object')"
  expect "fixtures/refusing-compiler/c++ refuses $refuses, and compiles without it" \
    'status 1; status 0, an object' "$with; $without"
  compile_command "$tree" "$(tool_object "$tree" "$config")" compiled || compiled=()
  expect "compiled by fixtures/refusing-compiler/c++, without $refuses" \
    "$fixtures/refusing-compiler/c++ $refuses $compiler; 0" \
    "${compiled[*]:1:3}; $(printf '%s\n' "${compiled[@]:4}" | grep -cxF -- "$refuses")"
  expect "configure's Hardening line, without $refuses" '' \
    "$(grep -e '^-- Hardening: .*'"$refuses" "$tmp/configure.log")"
fi

# _FORTIFY_SOURCE as each configuration's compile of the tool defines it,
# whatever defines it: the build, the flags, or the compiler itself; and
# what configure says of it. A compiler that defines a level of its own when
# optimising, as Ubuntu's does, keeps it where the build would give 2.
builtin=$("$compiler" -O2 -dM -E -x c++ /dev/null | sed -n 's/^#define _FORTIFY_SOURCE //p')
[[ -z $builtin ]] ||
  echo "# $compiler defines _FORTIFY_SOURCE=$builtin when optimising: it stands where the build would give 2"
given_says=${builtin:+as the compiler or the flags set it}
given_says=${given_says:-2}
want_levels=() want_says=() levels=()
for entry in "${outcomes[@]}"; do
  name=${entry%%=*} outcome=${entry#*=}
  case $outcome in
  given) level=${builtin:-2} says=$given_says ;;
  kept:*) level=${outcome#kept:} says='as the compiler or the flags set it' ;;
  unoptimised) level=none says='none, as the build does not optimise' ;;
  undefined) level=none says='none, as the flags undefine it' ;;
  *)
    fail "the outcome $outcome of _FORTIFY_SOURCE in $name is none of given, kept:LEVEL, unoptimised, undefined"
    continue
    ;;
  esac
  want_levels+=("$name=$level")
  want_says+=("$name: $says")
  if compile_command "$tree" "$(tool_object "$tree" "$name")" compiled_as 2>/dev/null; then
    level=$(cd "${compiled_as[0]}" && "${compiled_as[@]:1}" -dM -E -x c++ /dev/null |
      sed -n 's/^#define _FORTIFY_SOURCE //p')
    levels+=("$name=${level:-none}")
  else
    levels+=("$name=(no compile command)")
  fi
done
expect '_FORTIFY_SOURCE in each configuration' "${want_levels[*]}" "${levels[*]}"
said_in() { sed -n 's/^-- _FORTIFY_SOURCE in //p' "$1"; }
expect 'configure says so' "$(printf '%s\n' "${want_says[@]}")" "$(said_in "$tmp/configure.log")"
# The first configure of a tree configured again gave what the build does,
# so that what the second says follows the flags that it changed.
if [[ $again == on ]]; then
  expect 'the first configure, without the ARGs, says the build gives it' \
    "$(printf '%s\n' "${configurations[@]/%/: $given_says}")" "$(said_in "$tmp/first.log")"
fi

finish

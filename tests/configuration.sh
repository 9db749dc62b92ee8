#!/usr/bin/env bash
# One configuration of the build, a row of the table in tests/CMakeLists.txt:
# a fresh tree, configured as a packager would with the row's arguments and
# nothing of the caller's environment, then built and installed with
# DESTDIR, must be what the row says it is. Run as:
#   configuration.sh live TOOL COMPILER SOURCE TREE GENERATOR TYPES PREFIX
#     RUNPATH RUNTIME FORTIFY [SAYS...] -- [ARG...]
# TREE is where the tree goes, or '' for a scratch directory; GENERATOR
# CMake's; TYPES the build type, or the configurations of a multi-config
# generator, of which the last is built and installed; RUNPATH the
# executable's, or - for none; RUNTIME linked-in or shared; FORTIFY
# CONFIG=LEVEL for each configuration, LEVEL being _FORTIFY_SOURCE's value
# or none; SAYS the lines that configure prints for it, after
# "-- _FORTIFY_SOURCE in "; and ARGs what the packager gives cmake.
# shellcheck source-path=SCRIPTDIR source=lib.sh
. "$(dirname "$0")/lib.sh"
compiler=$3 source=$4 tree=${5:-$tmp/tree} generator=$6 types=$7 prefix=$8 runpath=$9 runtime=${10}
fortify=${11}
shift 11
says=()
while (($#)) && [[ $1 != -- ]]; do
  says+=("$1")
  shift
done
shift
args=("$@")
[[ $generator != Ninja* ]] || need ninja

# A compiler that defines a level of its own when optimising, as Ubuntu's
# does, keeps it where the build would give 2.
builtin=$("$compiler" -O2 -dM -E -x c++ /dev/null | sed -n 's/^#define _FORTIFY_SOURCE //p')
if [[ -n $builtin ]]; then
  echo "# $compiler defines _FORTIFY_SOURCE=$builtin when optimising: it stands where the build would give 2"
  for line in "${says[@]}"; do
    [[ $line != *': 2' ]] || fortify=$(sed -E "s/(^| )${line%: 2}=2( |$)/\\1${line%: 2}=$builtin\\2/" <<<"$fortify")
  done
  says=("${says[@]/%: 2/: as the compiler or the flags set it}")
fi

rm -rf "$tree"
config=${types##* }
# The packager's environment holds nothing of the caller's: no CXXFLAGS,
# LDFLAGS, DESTDIR, nor any variable of CMake's own; the tree is built with
# the compiler under test, without the tests, and records its compile
# commands for the checks below.
packager=(env -i PATH="$PATH" HOME="${HOME:-/}" TMPDIR="${TMPDIR:-/tmp}")
if ! "${packager[@]}" cmake -S "$source" -B "$tree" -G "$generator" -DCMAKE_CXX_COMPILER="$compiler" \
  -DBUILD_TESTING=OFF -DCMAKE_EXPORT_COMPILE_COMMANDS=ON "${args[@]}" >"$tmp/configure.log" 2>&1 ||
  ! "${packager[@]}" cmake --build "$tree" --config "$config" >"$tmp/build.log" 2>&1 ||
  ! (umask 077 && "${packager[@]}" DESTDIR="$tmp/root" cmake --install "$tree" --config "$config") \
    >"$tmp/install.log" 2>&1; then
  fail "configured, built and installed" "$(tail -n 20 "$tmp"/*.log)"
  finish
fi
binary=$tmp/root$prefix/bin/talvomeminfo
# The configurations of a multi-config generator, or nothing.
configurations=$(cache "$tree" CMAKE_CONFIGURATION_TYPES)

# Its probes keep quiet where a flag does not apply.
expect 'configure: no probe prints Failed' '' "$(grep -e '- Failed' "$tmp/configure.log")"
if [[ -n $configurations ]]; then built_types=${configurations//;/ }; else built_types=$(cache "$tree" CMAKE_BUILD_TYPE); fi
expect 'the build type' "$types" "$built_types"
expect 'the prefix' "$prefix" "$(cache "$tree" CMAKE_INSTALL_PREFIX)"
expect 'installs there, in modes for every user' "$(layout "$prefix" bin share/man)" "$(tree "$tmp/root")"
expect 'the run path, a DT_RUNPATH' "$([[ $runpath == - ]] || echo "RUNPATH $runpath")" "$(runpath "$binary")"
# The man page's FILES names the run path, and speaks of one, exactly where
# there is one; its words are joined again where groff breaks the lines.
if lacks groff; then
  unmet "the page's FILES" "$lacking"
else
  text=$(rendered "$tmp/root$prefix/share/man/man1/talvomeminfo.1")
  expect "the page's FILES: its entries, and whether it speaks of a run path" \
    "/proc/meminfo$([[ $runpath == - ]] || echo " $runpath"); run path: $([[ $runpath == - ]] && echo no || echo yes)" \
    "$(files <<<"$text" | paste -sd ' '); run path: $(sed -n '/^FILES$/,/^[A-Z]/p' <<<"$text" |
      tr -s ' \n' '  ' | grep -q 'run path' && echo yes || echo no)"
fi
# libc stays shared; the C++ runtime is linked in, unless the row says not.
expect 'the C++ runtime' "$runtime" \
  "$(readelf -dW "$binary" | grep -qE 'NEEDED.*\[lib(stdc\+\+|c\+\+|gcc_s)\.so' && echo shared || echo linked-in)"

# _FORTIFY_SOURCE as each configuration's compile of the tool defines it,
# whatever defines it: the build, the flags, or the compiler itself.
levels=()
for entry in $fortify; do
  name=${entry%%=*} dir=talvomeminfo.dir
  [[ -z $configurations ]] || dir+=/$name
  mapfile -t command < <(compiled "$tree" "$dir/talvomeminfo.cpp.o")
  if ((${#command[@]} == 0)); then
    level='(no compile command)'
  else
    level=$(cd "${command[0]}" && "${command[@]:1}" -dM -E -x c++ /dev/null |
      sed -n 's/^#define _FORTIFY_SOURCE //p')
  fi
  levels+=("$name=${level:-none}")
done
expect '_FORTIFY_SOURCE in each configuration' "$fortify" "${levels[*]}"
expect 'configure says so' "$(printf '%s\n' "${says[@]}")" \
  "$(sed -n 's/^-- _FORTIFY_SOURCE in //p' "$tmp/configure.log")"

finish

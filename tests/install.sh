#!/usr/bin/env bash
# What a packager gets: the build under test installed with DESTDIR and into
# another prefix, usable by every user, hardened as distributions build their
# binaries, with the product's run path wherever it goes; and, from a fresh
# configure with no flags, an optimised build that installs into the
# product's tree, with the C++ runtime linked in, whose run path stays the
# product's whatever prefix it is configured for.
# Run as: install.sh live TOOL SOURCE_DIR BUILD_DIR PREFIX BINDIR MANDIR,
# the last three as the build under test has them (the directories relative
# to the prefix, as GNUInstallDirs gives them).
# shellcheck source-path=SCRIPTDIR source=lib.sh
. "$(dirname "$0")/lib.sh"
source=$3 build=$4 prefix=$5 bindir=$6 mandir=$7
# A packager's shell may export DESTDIR; each install here says where it goes.
unset DESTDIR

# An ELF file's run paths, one line each. Wanted: exactly one, the product's
# library directory, with no empty entry (a stray colon) that would have the
# loader search the current directory.
runpath() {
  readelf -d "$1" | sed -n 's/.*(R\(UN\)\{0,1\}PATH).*\[\(.*\)\]$/\2/p'
}

# shows NAME PATTERN TEXT: TEXT has a line matching the extended regex.
shows() {
  if grep -Eq -- "$2" <<<"$3"; then pass "$1"; else fail "$1" "no line matches: $2" "$3"; fi
}

expect 'built binary: run path' /usr/local/talvo/lib "$(runpath "$tool")"

# fresh NAME [ARG...]: configures the fresh tree with ARGs and builds the
# tool in it.
fresh=$tmp/fresh
fresh() {
  local name=$1
  shift
  if ! env -u CMAKE_BUILD_TYPE -u CMAKE_INSTALL_PREFIX cmake -S "$source" -B "$fresh" \
    -DBUILD_TESTING=OFF "$@" >"$tmp/log" 2>&1 || ! cmake --build "$fresh" >>"$tmp/log" 2>&1; then
    fail "$name" "$(tail -n 20 "$tmp/log")"
    return 1
  fi
}
# cache DIR KEY: KEY's value in the cache of the build tree DIR.
cache() { sed -n "s/^$2:[^=]*=//p" "$1/CMakeCache.txt"; }
if fresh 'fresh configure and build'; then
  expect 'fresh configure: a Release build' Release "$(cache "$fresh" CMAKE_BUILD_TYPE)"
  expect 'fresh configure: installs into /usr/local/talvo' /usr/local/talvo \
    "$(cache "$fresh" CMAKE_INSTALL_PREFIX)"
  # Its probes keep quiet where a flag does not apply.
  expect 'fresh configure: no probe prints Failed' '' "$(grep -e '- Failed' "$tmp/log")"
  # The start-up that bench/README.md measures.
  expect 'fresh build: the C++ runtime linked in' '' \
    "$(readelf -dW "$fresh/meminfo/talvomeminfo" | grep -E 'NEEDED.*\[lib(stdc\+\+|c\+\+|gcc_s)\.so')"
  # No test seam reaches the shipped binary: built as the fresh tree is, but
  # with the tests, it is the fresh tree's, byte for byte, but for what names
  # the build directory (debug information, where the flags ask for it, and
  # the build ID computed over it).
  type=$(cache "$build" CMAKE_BUILD_TYPE)
  alike=yes
  for key in CMAKE_BUILD_TYPE CMAKE_CXX_FLAGS "CMAKE_CXX_FLAGS_${type^^}" CMAKE_EXE_LINKER_FLAGS \
    "CMAKE_EXE_LINKER_FLAGS_${type^^}" TALVOMEMINFO_STATIC_RUNTIME; do
    [[ $(cache "$build" "$key") == "$(cache "$fresh" "$key")" ]] || alike=no
  done
  [[ $(readlink -f "$(cache "$build" CMAKE_CXX_COMPILER)") == \
    "$(readlink -f "$(cache "$fresh" CMAKE_CXX_COMPILER)")" ]] || alike=no
  if [[ $alike == yes ]]; then
    comparable() { objcopy --strip-debug --remove-section=.note.gnu.build-id "$1" "$2"; }
    comparable "$tool" "$tmp/tested" && comparable "$fresh/meminfo/talvomeminfo" "$tmp/untested"
    expect "the build's binary is the one built without the tests" same \
      "$(cmp -s "$tmp/tested" "$tmp/untested" && echo same || echo different)"
  else
    echo "# the build under test is configured otherwise than a fresh tree: not compared with it"
  fi
fi
# A packager's prefix changes where the tool goes, not whom it trusts.
if fresh 'configured for /opt/talvo' -DCMAKE_INSTALL_PREFIX=/opt/talvo; then
  expect 'configured for /opt/talvo: run path unchanged' /usr/local/talvo/lib \
    "$(runpath "$fresh/meminfo/talvomeminfo")"
fi

# install_build NAME [ARG...]: cmake --install the build under test, with a
# umask that would keep the files from every other user, were their modes
# left to it. Its install_manifest.txt lists what the user installed, and
# must stay so: an install of the default component (all there is) writes a
# manifest of its own, which is put back as it was afterwards.
install_build() {
  local name=$1 manifest=$build/install_manifest_Unspecified.txt status=0
  shift
  [[ ! -e $manifest ]] || cp -p "$manifest" "$tmp/manifest"
  (umask 077 && cmake --install "$build" --component Unspecified "$@") >"$tmp/log" 2>&1 || status=$?
  if [[ -e $tmp/manifest ]]; then mv "$tmp/manifest" "$manifest"; else rm -f "$manifest"; fi
  ((status == 0)) || fail "$name" "$(tail -n 20 "$tmp/log")"
}

DESTDIR=$tmp/root install_build 'DESTDIR install'
# Every user may run the tool and read its page; only its owner may change
# either.
expect 'DESTDIR install: what it installs, and its modes' \
  "$(printf '%s\n' "755 ${prefix#/}/$bindir/talvomeminfo" "644 ${prefix#/}/$mandir/man1/talvomeminfo.1" | sort -k 2)" \
  "$(find "$tmp/root" -type f -printf '%m %P\n' | sort -k 2)"
installed=$tmp/root$prefix/$bindir/talvomeminfo
# The benchmark measures the build's binary, for what it installs.
expect "DESTDIR install: the build's binary, byte for byte" same \
  "$(cmp -s "$tool" "$installed" && echo same || echo different)"
expect 'DESTDIR install: run path' /usr/local/talvo/lib "$(runpath "$installed")"
read -r _ kb _ </proc/meminfo
expect 'DESTDIR install: the tool runs' "$((kb / 1024))" "$("$installed" 2>&1)"

header=$(readelf -hW "$installed")
segments=$(readelf -lW "$installed")
dynamic=$(readelf -dW "$installed")
shows 'hardened: position-independent' '^ *Type: +DYN' "$header"
shows 'hardened: position-independent (PIE flag)' 'FLAGS_1.*Flags:.* PIE' "$dynamic"
shows 'hardened: read-only relocations' '^ *GNU_RELRO ' "$segments"
shows 'hardened: bound at start (full RELRO)' 'BIND_NOW|FLAGS_1.*Flags:.* NOW' "$dynamic"
shows 'hardened: non-executable stack' '^ *GNU_STACK( +[^ ]+){5} +RW +' "$segments"
# The tool's own code, as the C++ runtime linked in may bring canaries and
# landing pads of its own. _FORTIFY_SOURCE and stack-clash protection leave
# no mark on it: it calls nothing that glibc fortifies and has no frame
# large enough to probe.
main=$(objdump -d --no-show-raw-insn --disassemble=main "$installed" | sed -n '/<main>:$/,$p')
shows 'hardened: stack canary in main' 'call.*<__stack_chk_fail' "$main"
if grep -Eq '^ *Machine: +Advanced Micro Devices X86-64$' <<<"$header"; then
  # At main's entry, or just after the function signature that clang's
  # UndefinedBehaviorSanitizer puts before it.
  shows 'hardened: control-flow protection (endbr64 in main)' \
    '^ *[0-9a-f]+:[[:space:]]+endbr64' "$main"
else
  echo "# not x86-64: control-flow protection is not checked"
fi

install_build 'install to another prefix' --prefix "$tmp/opt"
expect 'another prefix: run path unchanged' /usr/local/talvo/lib \
  "$(runpath "$tmp/opt/$bindir/talvomeminfo")"

finish

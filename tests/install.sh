#!/usr/bin/env bash
# What a packager gets: the build under test installed with DESTDIR and into
# another prefix, hardened as distributions build their binaries, with the
# product's run path wherever it goes; and, from a fresh configure with no
# flags, an optimised build that installs into the product's tree.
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

# The defaults need a configure and no build.
if env -u CMAKE_BUILD_TYPE -u CMAKE_INSTALL_PREFIX cmake -S "$source" -B "$tmp/fresh" \
  -DBUILD_TESTING=OFF >"$tmp/log" 2>&1; then
  cache() { sed -n "s/^$1:[^=]*=//p" "$tmp/fresh/CMakeCache.txt"; }
  expect 'fresh configure: a Release build' Release "$(cache CMAKE_BUILD_TYPE)"
  expect 'fresh configure: installs into /usr/local/talvo' /usr/local/talvo \
    "$(cache CMAKE_INSTALL_PREFIX)"
else
  fail 'fresh configure' "$(tail -n 20 "$tmp/log")"
fi

# install_build NAME [ARG...]: cmake --install the build under test. Its
# install_manifest.txt lists what the user installed, and must stay so: an
# install of the default component (all there is) writes a manifest of its
# own, which is put back as it was afterwards.
install_build() {
  local name=$1 manifest=$build/install_manifest_Unspecified.txt status=0
  shift
  [[ ! -e $manifest ]] || cp -p "$manifest" "$tmp/manifest"
  cmake --install "$build" --component Unspecified "$@" >"$tmp/log" 2>&1 || status=$?
  if [[ -e $tmp/manifest ]]; then mv "$tmp/manifest" "$manifest"; else rm -f "$manifest"; fi
  ((status == 0)) || fail "$name" "$(tail -n 20 "$tmp/log")"
}

DESTDIR=$tmp/root install_build 'DESTDIR install'
expect 'DESTDIR install: what it installs' \
  "$(printf '%s\n' "${prefix#/}/$bindir/talvomeminfo" "${prefix#/}/$mandir/man1/talvomeminfo.1" | sort)" \
  "$(cd "$tmp/root" && find . -type f | sed 's|^\./||' | sort)"
installed=$tmp/root$prefix/$bindir/talvomeminfo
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

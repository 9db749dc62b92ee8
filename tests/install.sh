#!/usr/bin/env bash
# What a packager gets from a fresh tree: `cmake -S . -B build` with no flags,
# a build, and `cmake --install`, with DESTDIR or another prefix. The product
# finds its libraries through the run path, so it is checked on the binary
# under test and on every installed one; the installed binary must also be
# hardened as distributions build theirs.
# shellcheck source-path=SCRIPTDIR source=lib.sh
. "$(dirname "$0")/lib.sh"
source=$3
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

if ! env -u CMAKE_BUILD_TYPE -u CMAKE_INSTALL_PREFIX cmake -S "$source" -B "$tmp/build" \
  >"$tmp/log" 2>&1 || ! cmake --build "$tmp/build" --parallel >>"$tmp/log" 2>&1; then
  fail 'fresh tree: configure and build' "$(tail -n 20 "$tmp/log")"
fi
cache() { sed -n "s/^$1:[^=]*=//p" "$tmp/build/CMakeCache.txt"; }
expect 'fresh tree: a Release build' Release "$(cache CMAKE_BUILD_TYPE)"
expect 'fresh tree: installs into /usr/local/talvo' /usr/local/talvo "$(cache CMAKE_INSTALL_PREFIX)"

DESTDIR=$tmp/root cmake --install "$tmp/build" >>"$tmp/log" 2>&1 ||
  fail 'DESTDIR install' "$(tail -n 20 "$tmp/log")"
expect 'DESTDIR install: what it installs' \
  "usr/local/talvo/bin/talvomeminfo
usr/local/talvo/share/man/man1/talvomeminfo.1" \
  "$(cd "$tmp/root" && find . -type f | sed 's|^\./||' | sort)"
installed=$tmp/root/usr/local/talvo/bin/talvomeminfo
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
# The linked-in C++ runtime brings no canary of its own, so this import is
# the tool's own code, compiled with the stack protector.
shows 'hardened: stack canaries in use' ' __stack_chk_fail' "$(readelf --dyn-syms -W "$installed")"

cmake --install "$tmp/build" --prefix "$tmp/opt" >>"$tmp/log" 2>&1 ||
  fail 'install to another prefix' "$(tail -n 20 "$tmp/log")"
expect 'another prefix: run path unchanged' /usr/local/talvo/lib \
  "$(runpath "$tmp/opt/bin/talvomeminfo")"

finish

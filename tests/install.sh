#!/usr/bin/env bash
# What a packager gets from a fresh tree: `cmake -S . -B build` with no flags,
# a build, and `cmake --install`, with DESTDIR or another prefix. The product
# finds its libraries through the run path, so it is checked on the binary
# under test and on every installed one.
. "$(dirname "$0")/lib.sh"
source=$3

# An ELF file's run paths, one line each. Wanted: exactly one, the product's
# library directory, with no empty entry (a stray colon) that would have the
# loader search the current directory.
runpath() {
  readelf -d "$1" | sed -n 's/.*(R\(UN\)\{0,1\}PATH).*\[\(.*\)\]$/\2/p'
}

# expect NAME WANT GOT
expect() {
  if [[ $3 == "$2" ]]; then pass "$1"; else fail "$1" "want: $2" "got:  $3"; fi
}

expect 'built binary: run path' /usr/local/talvo/lib "$(runpath "$tool")"

env -u CMAKE_BUILD_TYPE -u CMAKE_INSTALL_PREFIX cmake -S "$source" -B "$tmp/build" \
  >"$tmp/log" 2>&1 && cmake --build "$tmp/build" --parallel >>"$tmp/log" 2>&1 ||
  fail 'fresh tree: configure and build' "$(tail -n 20 "$tmp/log")"
cache() { sed -n "s/^$1:[A-Z]*=//p" "$tmp/build/CMakeCache.txt"; }
expect 'fresh tree: a Release build' Release "$(cache CMAKE_BUILD_TYPE)"
expect 'fresh tree: installs into /usr/local/talvo' /usr/local/talvo "$(cache CMAKE_INSTALL_PREFIX)"

DESTDIR=$tmp/root cmake --install "$tmp/build" >>"$tmp/log" 2>&1 ||
  fail 'DESTDIR install' "$(tail -n 20 "$tmp/log")"
expect 'DESTDIR install: what it installs' \
  "$tmp/root/usr/local/talvo/bin/talvomeminfo" "$(find "$tmp/root" -type f | sort)"
installed=$tmp/root/usr/local/talvo/bin/talvomeminfo
expect 'DESTDIR install: run path' /usr/local/talvo/lib "$(runpath "$installed")"
read -r _ kb _ </proc/meminfo
expect 'DESTDIR install: the tool runs' "$((kb / 1024))" "$("$installed" 2>&1)"

cmake --install "$tmp/build" --prefix "$tmp/opt" >>"$tmp/log" 2>&1 ||
  fail 'install to another prefix' "$(tail -n 20 "$tmp/log")"
expect 'another prefix: run path unchanged' /usr/local/talvo/lib \
  "$(runpath "$tmp/opt/bin/talvomeminfo")"

finish

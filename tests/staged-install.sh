#!/usr/bin/env bash
# A whole build tree, the build under test (tests and all) or another,
# installed as packagers stage it, stripped, and into a relative prefix
# where its directories are relative, under a umask that would keep it from
# every other user: exactly the tool and its page, where the build says, in
# modes every user can use, byte for byte what was built (the tool stripped
# as CMake strips it, with --strip), and nothing written outside the scratch
# directory, even where a directory is absolute; and the tree's own
# install_manifest.txt, which lists what its user installed, left as it
# was. Run as: staged-install.sh --build BUILD --tool TOOL --page PAGE
# --config CONFIG --prefix PREFIX --bindir BINDIR --mandir MANDIR, with
# TOOL and PAGE the tree's executable and configured man page, CONFIG the
# configuration it was built in, and the last three as the build has them
# (the directories relative to the prefix, as GNUInstallDirs gives them, or
# absolute).
# shellcheck disable=SC2154 # inputs and scratch assign the variables named
# shellcheck source-path=SCRIPTDIR source=lib/harness.sh
. "$(dirname "$0")/lib/harness.sh"
# shellcheck source-path=SCRIPTDIR source=lib/tree.sh
. "$(dirname "$0")/lib/tree.sh"
# shellcheck source-path=SCRIPTDIR source=lib/elf.sh
. "$(dirname "$0")/lib/elf.sh"
inputs build:dir tool:program page:file config:text prefix:text bindir:text mandir:text -- "$@"
scratch tmp
# By its absolute path, as each install runs from the scratch directory.
install_tree=$(cd "$(dirname "$0")/lib" && pwd)/install-tree.cmake
# A packager's shell may export DESTDIR, or CMAKE_INSTALL_MODE, which makes
# links of what it installs; each install here says where it goes, and copies.
unset DESTDIR CMAKE_INSTALL_MODE

# The build's manifests, as they stand before the installs below.
manifests() {
  local manifest
  for manifest in "$build"/install_manifest*.txt; do
    [[ -e $manifest ]] && echo "${manifest##*/} $(cksum <"$manifest")"
  done
}
manifests_before=$(manifests)

# outside LOG: each path that the install whose output is LOG says it wrote
# ("Installing", or "Up-to-date") that is not in the scratch directory, a
# relative one taken from there, where the install runs; and a line saying
# so where it names no path at all.
outside() {
  local path named=no
  while IFS= read -r path; do
    named=yes
    [[ $path == /* ]] || path=$tmp/$path
    [[ $path == "$tmp"/* && $path/ != */../* ]] || echo "$path"
  done < <(sed -n 's/^-- \(Installing\|Up-to-date\): //p' "$1")
  [[ $named == yes ]] || echo "(no path named in $1)"
}

# staged NAME DESTDIR VARIABLE DIR TOP TOOL: the whole build, installed
# from the scratch directory under umask 077 with DESTDIR (none where it is
# empty) and -DVARIABLE (none where it is empty), as cmake --install runs it
# (--prefix P is CMAKE_INSTALL_PREFIX=P, --strip CMAKE_INSTALL_DO_STRIP=1),
# leaves in the scratch's DIR the layout of an install into TOP, the prefix
# as seen from DIR, with TOOL and the build's page byte for byte.
staged() {
  local name=$1 dir=$tmp/$4 top=$5 built=$6 environment=() variables=() status=0
  [[ -z $2 ]] || environment+=(DESTDIR="$2")
  [[ -z $3 ]] || variables+=(-D"$3")
  (cd "$tmp" && umask 077 && env ${environment[@]+"${environment[@]}"} cmake ${variables[@]+"${variables[@]}"} \
    -DCMAKE_INSTALL_CONFIG_NAME="$config" -DTREE="$build" -P "$install_tree") >"$tmp/log" 2>&1 || status=$?
  # Even where it failed part of the way: run as root, a file outside would
  # have landed in the system itself.
  expect "$name: writes only in the scratch directory" '' "$(outside "$tmp/log")"
  if ((status != 0)); then
    fail "$name: installed" "$(tail -n 20 "$tmp/log")"
    return
  fi
  expect "$name: what it makes, and the modes" "$(layout "$top" "$bindir" "$mandir")" "$(listing "$dir")"
  same "$name: the tool, byte for byte" "$built" "$dir/$(install_path "$top" "$bindir")/talvomeminfo"
  same "$name: the build's page, byte for byte" "$page" "$dir/$(install_path "$top" "$mandir")/man1/talvomeminfo.1"
}

# A prefix relative to the working directory goes into a directory that
# exists already, whose mode is its owner's to choose: here one that its
# owner may enter but not read.
mkdir -m 311 "$tmp/opt"
# What --strip installs: the build's binary as CMake strips it, by
# CMAKE_STRIP with no option, whose failure the install does not notice.
strip=$(cache "$build" CMAKE_STRIP)
if ! stripped=$(cp "$tool" "$tmp/stripped" 2>&1 && "$strip" "$tmp/stripped" 2>&1); then
  fail "the build's binary, stripped by CMAKE_STRIP ($strip)" "$stripped"
fi

#      name                               DESTDIR       VARIABLE                       DIR       TOP       TOOL
staged 'DESTDIR, absolute'                "$tmp/root"   ''                             root      "$prefix" "$tool"
staged 'DESTDIR, relative'                stage         ''                             stage     "$prefix" "$tool"
staged 'DESTDIR, with a slash at its end' "$tmp/slash/" ''                             slash     "$prefix" "$tool"
staged 'stripped, --strip'                "$tmp/strip"  CMAKE_INSTALL_DO_STRIP=1       strip     "$prefix" "$tmp/stripped"
# An absolute directory takes no prefix: without DESTDIR, it would be
# written outside the scratch directory.
if [[ $bindir != /* && $mandir != /* ]]; then
  staged 'a relative prefix'              ''            CMAKE_INSTALL_PREFIX=opt/talvo opt/talvo ''        "$tool"
  expect 'a relative prefix: made 755 in a directory left as it was' '311 755' \
    "$(stat -c %a "$tmp/opt" "$tmp/opt/talvo" | paste -sd ' ')"
else
  echo "# $bindir and $mandir are not both relative: not installed into a relative prefix"
fi

# Where the build's own tool has none (a packager's -s), nothing shows the
# strip; else the check is seen to find one.
built_table=$(symbol_table "$tool")
[[ $built_table == .symtab ]] || echo "# the build's tool has no symbol table of its own: --strip shows nothing"
expect "stripped, --strip: the tool has no symbol table, where the build's has one" "$built_table none" \
  "$built_table $(symbol_table "$tmp/strip/$(install_path "$prefix" "$bindir")/talvomeminfo")"
expect 'the tool, staged, runs' "$(total_mb)" "$("$tmp/root/$(install_path "$prefix" "$bindir")/talvomeminfo" 2>&1)"
expect "the build's install_manifest.txt as it was" "$manifests_before" "$(manifests)"

finish

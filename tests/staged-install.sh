#!/usr/bin/env bash
# The build under test, installed as a packager stages it and into another
# prefix, under a umask that would keep it from every other user: exactly
# what was built, where the build says, in modes every user can use; and
# the build's own install_manifest.txt, which lists what its user
# installed, left as it was. Run as: staged-install.sh live TOOL PAGE SCRIPT
# CONFIG PREFIX BINDIR MANDIR, with PAGE the configured man page, SCRIPT the
# install script of the tool's directory, CONFIG the configuration under
# test, and the last three as the build has them (the directories relative
# to the prefix, as GNUInstallDirs gives them).
# shellcheck source-path=SCRIPTDIR source=lib.sh
. "$(dirname "$0")/lib.sh"
page=$3 script=$4 config=$5 prefix=$6 bindir=$7 mandir=$8
# A packager's shell may export DESTDIR, or CMAKE_INSTALL_MODE, which makes
# links of what it installs; each install here says where it goes, and copies.
unset DESTDIR CMAKE_INSTALL_MODE

# The build's manifests, as they stand before the installs below.
manifests() {
  local manifest
  # The build directory is the one above the tool's, whose script is given.
  for manifest in "${script%/*/*}"/install_manifest*.txt; do
    [[ -e $manifest ]] && echo "${manifest##*/} $(cksum <"$manifest")"
  done
}
manifests_before=$(manifests)

# staged NAME [VARIABLE=VALUE...]: runs the tool directory's install script
# in the scratch directory under umask 077, with VARIABLEs and the
# environment as given, as cmake --install runs it; unlike cmake --install,
# it writes no install_manifest.txt into the build.
staged() {
  local name=$1
  shift
  (cd "$tmp" && umask 077 && cmake -DCMAKE_INSTALL_CONFIG_NAME="$config" "${@/#/-D}" -P "$script") \
    >"$tmp/log" 2>&1 || fail "$name" "$(tail -n 20 "$tmp/log")"
}

DESTDIR=$tmp/root staged 'DESTDIR install'
expect 'DESTDIR install: what it makes, and the modes' "$(layout "$prefix" "$bindir" "$mandir")" \
  "$(tree "$tmp/root")"
installed=$tmp/root$prefix/$bindir/talvomeminfo
same "DESTDIR install: the build's binary, byte for byte" "$tool" "$installed"
same "DESTDIR install: the build's page, byte for byte" "$page" "$tmp/root$prefix/$mandir/man1/talvomeminfo.1"
read -r _ kb _ </proc/meminfo
expect 'DESTDIR install: the tool runs' "$((kb / 1024))" "$("$installed" 2>&1)"

# A prefix relative to the working directory, in a directory that exists
# already, whose mode is its owner's to choose: here one that its owner may
# enter but not read.
mkdir -m 311 "$tmp/opt"
staged 'install to a relative prefix' CMAKE_INSTALL_PREFIX=opt/talvo
expect 'a relative prefix: what it makes, and the modes' "$(layout '' "$bindir" "$mandir")" \
  "$(tree "$tmp/opt/talvo")"
expect 'a relative prefix: made 755 in a directory left as it was' '311 755' \
  "$(stat -c %a "$tmp/opt" "$tmp/opt/talvo" | paste -sd ' ')"
chmod 755 "$tmp/opt" # for the scratch directory's removal

expect "the build's install_manifest.txt as it was" "$manifests_before" "$(manifests)"

finish

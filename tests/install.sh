#!/usr/bin/env bash
# What a packager gets: the build under test installed with DESTDIR and into
# another prefix, under a umask that would keep it from every other user,
# exactly what was built and configured, hardened as distributions build
# their binaries, with the run path it was configured for. And fresh trees:
# with no flags, an optimised build that installs into the product's tree,
# with the C++ runtime linked in and the product's run path, whose install
# by the README's own lines every user can use and the README's lines
# remove; configured for another prefix, a run path of the packager's, or
# none, each what it says.
# Run as: install.sh live TOOL SOURCE_DIR BUILD_DIR PREFIX BINDIR MANDIR PAGE,
# the three after the build directory as the build under test has them (the
# directories relative to the prefix, as GNUInstallDirs gives them), and
# PAGE its configured man page.
# shellcheck source-path=SCRIPTDIR source=lib.sh
. "$(dirname "$0")/lib.sh"
source=$3 build=$4 prefix=$5 bindir=$6 mandir=$7 page=$8
# A packager's shell may export DESTDIR; each install here says where it goes.
unset DESTDIR

# shows NAME PATTERN TEXT: TEXT has a line matching the extended regex.
shows() {
  if grep -Eq -- "$2" <<<"$3"; then pass "$1"; else fail "$1" "no line matches: $2" "$3"; fi
}
# same NAME FILE1 FILE2: the two files are the same, byte for byte.
same() {
  expect "$1" same "$(cmp -s "$2" "$3" && echo same || echo different)"
}

# cache DIR KEY: KEY's value in the cache of the build tree DIR.
cache() { sed -n "s/^$2:[^=]*=//p" "$1/CMakeCache.txt"; }
# configured DIR: the run path that the build tree DIR was configured for,
# as the loader reads it: the product's library directory, unless the cache
# sets another or none.
configured() {
  local skip
  for skip in CMAKE_SKIP_RPATH CMAKE_SKIP_INSTALL_RPATH; do
    [[ $(cache "$1" "$skip") =~ ^(1|ON|YES|TRUE|Y)$ ]] && return
  done
  if grep -q '^CMAKE_INSTALL_RPATH:' "$1/CMakeCache.txt"; then
    cache "$1" CMAKE_INSTALL_RPATH | tr ';' :
  else
    echo /usr/local/talvo/lib
  fi
}

# tree DIR: everything under DIR, whatever its type, a line each: mode,
# type (d, f, l...) and path.
tree() { find "$1" -mindepth 1 -printf '%m %y %P\n' | sort -k 3; }
# layout PREFIX BINDIR MANDIR: what an install into PREFIX, given from /,
# must make there, as tree prints it: directories every user may enter, a
# tool every user may run and a page every user may read; only their owner
# may change them.
layout() {
  local top=${1#/} dir
  top=${top:+$top/}
  {
    for dir in "$top$2" "$top$3/man1"; do
      while [[ $dir == */* ]]; do
        echo "755 d $dir"
        dir=${dir%/*}
      done
      echo "755 d $dir"
    done
    echo "755 f $top$2/talvomeminfo"
    echo "644 f $top$3/man1/talvomeminfo.1"
  } | sort -u -k 3
}
# laid NAME DIR PREFIX [BINDIR MANDIR]: DIR holds just the layout of an
# install into PREFIX.
laid() {
  expect "$1" "$(layout "$3" "${4:-$bindir}" "${5:-$mandir}")" "$(tree "$2")"
}

expect 'built binary: the run path it was configured for' "$(configured "$build")" "$(runpath "$tool")"

# install_build NAME [ARG...]: cmake --install the build under test, from
# the scratch directory and under umask 077. Its install_manifest.txt lists
# what the user installed, and must stay so: an install of the default
# component (all there is) writes a manifest of its own, which is put back
# as it was afterwards.
install_build() {
  local name=$1 manifest=$build/install_manifest_Unspecified.txt status=0
  shift
  [[ ! -e $manifest ]] || cp -p "$manifest" "$tmp/manifest"
  (cd "$tmp" && umask 077 && cmake --install "$build" --component Unspecified "$@") >"$tmp/log" 2>&1 ||
    status=$?
  if [[ -e $tmp/manifest ]]; then mv "$tmp/manifest" "$manifest"; else rm -f "$manifest"; fi
  ((status == 0)) || fail "$name" "$(tail -n 20 "$tmp/log")"
}

DESTDIR=$tmp/root install_build 'DESTDIR install'
laid 'DESTDIR install: what it makes, and the modes' "$tmp/root" "$prefix"
installed=$tmp/root$prefix/$bindir/talvomeminfo
# The benchmark measures the build's binary, for what it installs.
same "DESTDIR install: the build's binary, byte for byte" "$tool" "$installed"
same "DESTDIR install: the build's page, byte for byte" "$page" "$tmp/root$prefix/$mandir/man1/talvomeminfo.1"
expect 'DESTDIR install: the run path it was configured for' "$(configured "$build")" "$(runpath "$installed")"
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

# A prefix relative to the working directory, as CMake takes it, in a
# directory that exists already, whose mode is its owner's to choose: here
# one that its owner may enter but not read.
mkdir -m 311 "$tmp/opt"
install_build 'install to another prefix' --prefix opt/talvo
laid 'another prefix: what it makes, and the modes' "$tmp/opt/talvo" ''
expect 'another prefix: the prefix made 755, the directory that was there left as it was' \
  '311 755' "$(stat -c %a "$tmp/opt" "$tmp/opt/talvo" | tr '\n' ' ' | sed 's/ $//')"
chmod 755 "$tmp/opt"

# fresh NAME [ARG...]: configures a new tree with ARGs, as a packager would
# with no variable of CMake's own exported, and builds the tool in it.
fresh=$tmp/fresh
fresh() {
  local name=$1
  shift
  rm -rf "$fresh"
  if ! env -u CMAKE_BUILD_TYPE -u CMAKE_INSTALL_PREFIX cmake -S "$source" -B "$fresh" \
    -DBUILD_TESTING=OFF "$@" >"$tmp/log" 2>&1 || ! cmake --build "$fresh" >>"$tmp/log" 2>&1; then
    fail "$name" "$(tail -n 20 "$tmp/log")"
    return 1
  fi
}

# The README's lines for an install into /usr/local/talvo, as it gives
# them, run against the fresh tree as its `build`.
readme() {
  local install_line path_line repair_line removal_lines line
  sed -n '/^## Installing/,/^## /s/^    //p' "$source/README.md" >"$tmp/readme.lines"
  install_line=$(grep -xE 'cmake --install build( +#.*)?' "$tmp/readme.lines")
  path_line=$(grep '^export PATH=' "$tmp/readme.lines")
  repair_line=$(grep 'chmod' "$tmp/readme.lines")
  removal_lines=$(grep -E '^rm |rmdir' "$tmp/readme.lines")
  for line in install_line path_line repair_line removal_lines; do
    if [[ -z ${!line} ]]; then
      fail "README: its ${line%_*} line" "none among:" "$(cat "$tmp/readme.lines")"
      return
    fi
  done
  # They need a /usr/local of their own: a tmpfs in a private mount
  # namespace, root's own or a user's inside a user namespace, as the
  # tables make one for /proc. What it hides must not be needed.
  local private need hidden=()
  private_namespace
  for need in "$source" "$fresh" "$(command -v cmake)" "$(command -v bash)"; do
    [[ $(readlink -f "$need")/ != /usr/local/* ]] || hidden+=("$need")
  done
  if ((${#hidden[@]})); then
    unmet "README's install lines" "they hide /usr/local, which holds what they need: ${hidden[*]}"
    return
  fi
  if ! "${private[@]}" mount -t tmpfs tmpfs /usr/local >"$tmp/log" 2>&1; then
    unmet "README's install lines" "no private /usr/local here (${private[*]}): $(tail -n 1 "$tmp/log")"
    return
  fi
  # An ordinary user runs the tool and reads its page where the PATH line
  # finds them, as man-db finds a page in the share/man beside a bin on
  # PATH; where the suite runs as root, that user is nobody.
  local user=() use
  ((EUID != 0)) || user=(setpriv --reuid=nobody --regid="$(id -gn nobody)" --clear-groups)
  # shellcheck disable=SC2016 # the user's shell expands it
  use='command -v talvomeminfo && talvomeminfo && bin=$(dirname "$(command -v talvomeminfo)") &&
    head -c 3 "${bin%/bin}/share/man/man1/talvomeminfo.1"'
  mkdir "$tmp/readme" && ln -s "$fresh" "$tmp/readme/build"
  # shellcheck disable=SC2016 # the inner shell expands its own arguments
  "${private[@]}" bash -c '
    out=$1 install=$2 path=$3 repair=$4 removal=$5 use=$6
    eval "$7" # tree, as above
    shift 7
    mount -t tmpfs -o mode=755 tmpfs /usr/local && cd "$out" || exit
    # An install made earlier by a CMake that left its directories to the
    # umask, mended as the README says.
    (umask 077 && mkdir -p /usr/local/talvo/bin /usr/local/talvo/share/man/man1)
    bash -c "$repair" && tree /usr/local >repaired
    rm -rf /usr/local/talvo
    (umask 077 && bash -c "$install") >log 2>&1 && tree /usr/local >installed
    (cd / && "$@" bash -c "$path && $use") >used 2>&1
    while IFS= read -r line; do bash -c "$line" >>log 2>&1; done <<<"$removal"
    tree /usr/local >removed
  ' bash "$tmp/readme" "$install_line" "$path_line" "$repair_line" "$removal_lines" "$use" "$(declare -f tree)" \
    ${user[@]+"${user[@]}"} >"$tmp/log" 2>&1
  expect "README: its repair line makes an earlier install's directories 755" \
    "$(layout talvo bin share/man | grep ' d ')" "$(cat "$tmp/readme/repaired" 2>&1)"
  expect "README: its install line, under umask 077" "$(layout talvo bin share/man)" \
    "$(cat "$tmp/readme/installed" 2>&1)"
  expect "README: its PATH line finds the tool and its page${user[0]:+, for nobody}" \
    "$(printf '%s\n' /usr/local/talvo/bin/talvomeminfo "$((kb / 1024))" .TH)" \
    "$(cat "$tmp/readme/used" 2>&1)"
  expect "README: its removal lines leave nothing behind" '' "$(cat "$tmp/readme/removed" 2>&1)"
}

if fresh 'fresh configure and build'; then
  expect 'fresh configure: a Release build' Release "$(cache "$fresh" CMAKE_BUILD_TYPE)"
  expect 'fresh configure: installs into /usr/local/talvo' /usr/local/talvo \
    "$(cache "$fresh" CMAKE_INSTALL_PREFIX)"
  # Its probes keep quiet where a flag does not apply.
  expect 'fresh configure: no probe prints Failed' '' "$(grep -e '- Failed' "$tmp/log")"
  expect "fresh build: the product's run path" /usr/local/talvo/lib "$(runpath "$fresh/meminfo/talvomeminfo")"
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
    "CMAKE_EXE_LINKER_FLAGS_${type^^}" TALVOMEMINFO_STATIC_RUNTIME CMAKE_INSTALL_RPATH \
    CMAKE_SKIP_RPATH CMAKE_SKIP_INSTALL_RPATH; do
    [[ $(cache "$build" "$key") == "$(cache "$fresh" "$key")" ]] || alike=no
  done
  [[ $(readlink -f "$(cache "$build" CMAKE_CXX_COMPILER)") == \
    "$(readlink -f "$(cache "$fresh" CMAKE_CXX_COMPILER)")" ]] || alike=no
  if [[ $alike == yes ]]; then
    comparable() { objcopy --strip-debug --remove-section=.note.gnu.build-id "$1" "$2"; }
    comparable "$tool" "$tmp/tested" && comparable "$fresh/meminfo/talvomeminfo" "$tmp/untested"
    same "the build's binary is the one built without the tests" "$tmp/tested" "$tmp/untested"
  else
    echo "# the build under test is configured otherwise than a fresh tree: not compared with it"
  fi
  readme
fi

# A packager's prefix changes where the tool goes, not whom it trusts.
if fresh 'configured for /opt/talvo' -DCMAKE_INSTALL_PREFIX=/opt/talvo; then
  expect 'configured for /opt/talvo: run path unchanged' /usr/local/talvo/lib \
    "$(runpath "$fresh/meminfo/talvomeminfo")"
  rm -rf "$tmp/root"
  (umask 077 && DESTDIR=$tmp/root cmake --install "$fresh") >"$tmp/log" 2>&1 ||
    fail 'configured for /opt/talvo: installs' "$(tail -n 20 "$tmp/log")"
  laid 'configured for /opt/talvo: installs there' "$tmp/root" /opt/talvo bin share/man
fi
# A packager's run path, or none, is what the executable gets.
if fresh 'a run path of its own' -DCMAKE_INSTALL_RPATH=/usr/lib/talvo; then
  expect 'a run path of its own: the one set' /usr/lib/talvo "$(runpath "$fresh/meminfo/talvomeminfo")"
fi
# A distribution's build: build type None, its own optimisation in the
# flags, and no run path. It is fortified all the same, by the build or by
# a compiler that defines a level of its own when optimising.
if fresh "a distribution's build" -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS=-O2 \
  -DCMAKE_SKIP_INSTALL_RPATH=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON; then
  expect "a distribution's build: no run path" '' "$(runpath "$fresh/meminfo/talvomeminfo")"
  if "$(cache "$fresh" CMAKE_CXX_COMPILER)" -O2 -dM -E -x c++ /dev/null | grep -q ' _FORTIFY_SOURCE '; then
    want=''
  else
    want=-D_FORTIFY_SOURCE=2
  fi
  expect "a distribution's build: fortified" "$want" \
    "$(grep -o -- '-D_FORTIFY_SOURCE=[0-9]*' "$fresh/compile_commands.json")"
fi

finish

# shellcheck shell=bash
# What the scripts, and CI, read of a CMake build tree and of its
# configure's output: its cache, its compile commands, the switches it did
# not read; and what an install of it must make.

# cache TREE KEY: KEY's value in the cache of the build tree TREE.
cache() { sed -n "s/^$2:[^=]*=//p" "$1/CMakeCache.txt"; }

# cache_type TREE KEY: the type of KEY's entry in that cache: BOOL, STRING,
# PATH... where the project declares it, UNINITIALIZED where it was only
# given.
cache_type() { sed -n "s/^$2:\([^=]*\)=.*/\1/p" "$1/CMakeCache.txt"; }

# A switch that the project never reads, given beside those checked, so that
# unread is seen naming one.
# shellcheck disable=SC2034 # for the scripts, and CI
unread_probe=TALVOMEMINFO_UNREAD_PROBE
# unread_switch: the switch that gives the probe, its value new each time,
# as CMake names a switch only where it changes the cache.
unread_switch() { echo "-D$unread_probe=$(date +%s%N)"; }

# unread LOG: the switches that the configure whose output is LOG was given
# and did not read, as CMake's warning names them: a name a line, sorted;
# nothing where it read them all.
unread() {
  sed -n '/^  Manually-specified variables were not used by the project:$/,/^--/s/^    //p' "$1" |
    LC_ALL=C sort
}

# tool_object TREE CONFIG: the tool's object file in TREE, as built in the
# configuration CONFIG.
tool_object() {
  local dir=$1/meminfo/CMakeFiles/talvomeminfo.dir
  [[ -z $(cache "$1" CMAKE_CONFIGURATION_TYPES) ]] || dir+=/$2
  echo "$dir/talvomeminfo.cpp.o"
}

# compile_command TREE OBJECT VAR: sets the array VAR to the command that
# compiled OBJECT, an object file of the build tree TREE, as TREE's
# compile_commands.json gives it: first the directory it ran in, then its
# words up to its -o (the compiler, the definitions and the flags). Fails,
# saying why, where the file has no such command.
compile_command() {
  local output
  output=$(cmake -DCOMMANDS="$1/compile_commands.json" -DOBJECT="$2" \
    -P "${BASH_SOURCE[0]%/*}/compile-command.cmake" 2>&1) || { echo "$output" >&2; return 1; }
  mapfile -t "$3" <<<"$output"
}

# install_path PREFIX DIR: where the install puts its directory DIR, as a
# path without its leading /: under PREFIX, where DIR is relative as
# GNUInstallDirs gives it, or DIR itself, where it is absolute as
# GNUInstallDirs allows; the caller puts DESTDIR in front, where one is
# given.
install_path() {
  local path=$2
  [[ $path == /* ]] || path=${1%/}/$path
  echo "${path#/}"
}

# layout PREFIX BINDIR MANDIR: what an install into PREFIX, given from /,
# with the two directories as the build has them, relative to PREFIX or
# absolute, must make there, as listing prints it: directories every user
# may enter, a tool every user may run and a page every user may read; only
# their owner may change them.
layout() {
  local bin man dir
  bin=$(install_path "$1" "$2") man=$(install_path "$1" "$3")/man1
  {
    for dir in "$bin" "$man"; do
      while [[ $dir == */* ]]; do
        echo "755 d $dir"
        dir=${dir%/*}
      done
      echo "755 d $dir"
    done
    echo "755 f $bin/talvomeminfo"
    echo "644 f $man/talvomeminfo.1"
  } | sort -u -k 3
}

#!/usr/bin/env bash
# Start-up cost of the installed tool beside its peers: instructions counted
# by callgrind, peak resident memory from GNU time. Not a test; README.md
# beside it says what it measures, why, and what it found.
#
# Usage: bench/benchmark.sh [BUILD_DIR]     (default: build)
set -euo pipefail
build=${1:-build}
command -v valgrind >/dev/null || { echo "benchmark: valgrind is needed" >&2; exit 1; }
# The build's own binary is what cmake --install copies, byte for byte (its
# run path is linked in), so nothing is installed and the build tree,
# install_manifest.txt included, is left as it was.
tool=$build/meminfo/talvomeminfo
[[ -x $tool ]] || { echo "benchmark: $tool is not built" >&2; exit 1; }
# The counts are those of one build: the table says which binary, by its
# absolute path, and its build type, as the tree's cache has it.
binary=$(realpath -- "$tool")
if [[ -f $build/CMakeCache.txt ]]; then
  build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[^=]*=//p' "$build/CMakeCache.txt")
  build_type=${build_type:-no build type}
else
  build_type="build type unknown: $build has no CMakeCache.txt"
fi
# It measures a plain build's start-up: one built with a sanitizer does not
# start under valgrind, and would measure its runtime if it did.
if ! valgrind -q "$tool" >/dev/null 2>&1; then
  echo "benchmark: $tool does not run under valgrind, as a sanitizer build does not;" \
    "it measures a plain build only, such as build or build/release" >&2
  exit 1
fi
instructions() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
    sed -n 's/.*Collected : //p'
}

notes=()
if [[ ! -x /usr/bin/time ]]; then
  notes+=("peak RSS: not measured, /usr/bin/time is missing (Debian package time)")
fi
peak_kb() {
  [[ -x /usr/bin/time ]] || { echo '-'; return; }
  for _ in 1 2 3 4 5; do /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1; done |
    sort -n | head -n 1
}

names=() counts=() peaks=()
# measure NAME PACKAGE COMMAND...: a row for COMMAND, or, where it is missing,
# a note that names the Debian PACKAGE that brings it.
measure() {
  local name=$1 package=$2
  shift 2
  if ! command -v "$1" >/dev/null; then
    notes+=("$name: not measured, $1 is missing (Debian package $package)")
    return
  fi
  names+=("$name")
  counts+=("$(instructions "$@")")
  peaks+=("$(peak_kb "$@")")
}

measure 'talvomeminfo' - "$tool"
measure 'talvomeminfo -fg' - "$tool" -fg
measure 'free -m' procps free -m
measure 'busybox free -m' busybox busybox free -m
measure 'head -n1 /proc/meminfo' coreutils head -n1 /proc/meminfo
measure 'true' coreutils /usr/bin/true

tool_count=${counts[0]}
echo "binary: $binary ($build_type)"
echo "environment: $(env | wc -l) variables, LANG=${LANG:-(unset)}"
printf '%-24s %12s %14s %13s\n' command instructions 'tool / this' 'peak RSS kB'
for i in "${!names[@]}"; do
  printf '%-24s %12s %14s %13s\n' "${names[$i]}" "${counts[$i]}" \
    "$(awk -v a="$tool_count" -v b="${counts[$i]}" 'BEGIN { printf "%.2fx", a / b }')" "${peaks[$i]}"
done
((${#notes[@]} == 0)) || printf '%s\n' "${notes[@]}"

# The start-up goals for the default build, as ratios of instructions.
echo
for goal in 'free -m:<=:0.25' 'busybox free -m:<=:0.6' 'head -n1 /proc/meminfo:<:1' 'true:<=:2.2'; do
  IFS=: read -r peer op limit <<<"$goal"
  measured=no
  for i in "${!names[@]}"; do
    [[ ${names[$i]} == "$peer" ]] || continue
    measured=yes
    awk -v a="$tool_count" -v b="${counts[$i]}" -v op="$op" -v limit="$limit" -v peer="$peer" 'BEGIN {
      r = a / b; met = (op == "<" ? r < limit : r <= limit)
      printf "goal: talvomeminfo %s %sx %-24s %.3fx  %s\n", op, limit, peer, r, met ? "met" : "MISSED"
    }'
  done
  [[ $measured == yes ]] || echo "goal: talvomeminfo $op ${limit}x $peer: not checked, not measured"
done

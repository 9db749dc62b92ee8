#!/usr/bin/env bash
# Every workflow preset, each first made strict and built, to check what it
# built before its tests run (a workflow takes no options of its own, and
# configures again over the cache it finds), as CI expects each to build.
set -euo pipefail
# shellcheck source=.ci/lib.sh
. "$(dirname "$0")/../lib.sh"
work_directory
copy_of_tree
packages readme clang libc++-dev libc++abi-dev

# What each preset must have built.
declare -A builds=([release]=type=Release [debug]=type=Debug [sanitizers]=sanitizers
  [clang-libc++]=libc++ [distribution]="type=None shared-runtime"
  [multi-config]="configurations=Debug;Release;RelWithDebInfo")
mapfile -t workflows < <(listed_presets workflow)
((${#workflows[@]} > 0)) || die "no workflow preset"
[[ $(printf '%s\n' "${!builds[@]}" | sort) == "$(printf '%s\n' "${workflows[@]}" | sort)" ]] ||
  die "CI knows what these presets build: ${!builds[*]}; the presets are: ${workflows[*]}"

# CONTRIBUTING's workflow line is the line of one of them, as written.
documented=$(documented_text "$copy" workflow) || exit 1
for preset in "${workflows[@]}"; do
  echo "-- workflow $preset"
  configure "$work/configure.log" env CXX=g++ cmake --preset "$preset" "${strict[@]}"
  cmake --build --preset "$preset" -j "$(nproc)" >"$work/log" 2>&1 || { cat "$work/log"; die "$preset did not build"; }
  [[ ! -e CMakeCache.txt && -e build/$preset/CMakeCache.txt ]] || die "workflow $preset did not build in build/$preset"
  # shellcheck disable=SC2086 # the list of what it builds
  built "build/$preset" ${builds[$preset]}
  line="cmake --workflow --preset $preset"
  if [[ $line == "$documented" ]]; then
    run_documented_line workflow
  else
    run_line tests "$line"
  fi
  # The workflow configured again, over the cache; a preset's own variables
  # could have made it lenient.
  # shellcheck disable=SC2086 # the list of what it builds
  built "build/$preset" ${builds[$preset]}
done

#!/usr/bin/env bash
# Every -D switch that the docs name is one that the build reads: a tree
# configured with all of them at once, each with the first value the docs
# give it, and with one that nothing reads, leaves only that one unused, as
# CMake's own warning says. Each of the project's own, TALVOMEMINFO_*, is
# one that it declares, an option or a cache entry with a type: a variable
# that the build only sets counts as read, and CMake does not warn of it.
# Run as: documented-switches.sh --source SOURCE --compiler COMPILER
# --generator GENERATOR --doc FILE [--doc FILE...].
# shellcheck disable=SC2154 # inputs and scratch assign the variables named
# shellcheck source-path=SCRIPTDIR source=lib/harness.sh
. "$(dirname "$0")/lib/harness.sh"
# shellcheck source-path=SCRIPTDIR source=lib/tree.sh
. "$(dirname "$0")/lib/tree.sh"
inputs source:dir compiler:program generator:text doc:words -- "$@"
scratch tmp
[[ $generator != Ninja* ]] || need ninja

mapfile -t switches < <(grep -ohE -- '-D[A-Z][A-Z0-9_]*=[^][ `)|]*' "${doc[@]}" | awk -F= '!seen[$1]++')
expect 'the docs name -D switches' named "${switches[0]:+named}"
if ! "${clean_env[@]}" cmake -S "$source" -B "$tmp/tree" \
  -G "$generator" -DCMAKE_CXX_COMPILER="$compiler" ${switches[@]+"${switches[@]}"} "$(unread_switch)" \
  >"$tmp/configure.log" 2>&1; then
  fail 'configured with them' "$(tail -n 20 "$tmp/configure.log")"
fi
expect "${#switches[@]} switches, each read, but the unread probe: ${switches[*]}" "$unread_probe" \
  "$(unread "$tmp/configure.log")"
# The cache keeps a switch that was given and never declared UNINITIALIZED,
# as it keeps the unread probe.
undeclared=$(for name in ${switches[@]+"${switches[@]%%=*}"} "-D$unread_probe"; do
  name=${name#-D}
  [[ $name != TALVOMEMINFO_* || $(cache_type "$tmp/tree" "$name") =~ ^(BOOL|STRING|PATH|FILEPATH)$ ]] ||
    echo "$name"
done)
expect "the project's switches, each declared, but the unread probe" "$unread_probe" "$undeclared"

finish

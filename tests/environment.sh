#!/usr/bin/env bash
# The shipped binary reads nothing from the environment but what its man
# page names: its own code calls nothing that reads it, and a run with every
# name the executable holds set as a variable prints what a run without
# them prints. Run as: environment.sh --tool TOOL --object OBJECT, OBJECT
# being the tool's compiled source file.
# shellcheck disable=SC2154 # inputs and scratch assign the variables named
# shellcheck source-path=SCRIPTDIR source=lib/harness.sh
. "$(dirname "$0")/lib/harness.sh"
inputs tool:program object:file -- "$@"
scratch tmp

# The tool reads no variable of its own, whatever its name: its code calls
# nothing that reads or changes the environment. The executable as a whole
# may: the C library's getopt reads POSIXLY_CORRECT, and a C++ runtime linked
# in may read variables of its own (libstdc++ 13's GLIBCXX_TUNABLES).
imports=$(nm -u --format=posix "$object" | awk '{ print $1 }')
expect "the tool's code: what it calls, read" read "${imports:+read}"
expect "the tool's code takes nothing from the environment" '' "$(grep -i env <<<"$imports")"

# Nor, whatever its code calls, from a name it holds: with every identifier
# in the executable set to a fixture of its own, the run prints what it
# prints without them. The loader's variables and POSIXLY_CORRECT are
# documented, and a sanitizer's runtime reads its own.
printf 'MemTotal: 1024 kB\nMemFree: 1024 kB\n' >"$tmp/meminfo"
mapfile -t names < <(strings -n 2 "$tool" | grep -oE '[A-Za-z_][A-Za-z0-9_]*' |
  grep -vE '^(LD_|POSIXLY_CORRECT$|[A-Z]*SAN_)' | sort -u)
expect 'the names in the executable, read' read "${names[0]:+read}"
plain=$("$tool" 2>&1; echo "status $?")
set_all=$(env "${names[@]/%/=$tmp/meminfo}" "${as_command[@]}" "$tool" 2>&1; echo "status $?")
expect "${#names[@]} names set, each to a file: the figure is the same" "$plain" "$set_all"

finish

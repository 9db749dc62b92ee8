#!/usr/bin/env bash
# The shipped binary where it meets the system: under strace, the files that
# each run opens and how, and what it writes, a line at a time; from the
# symbols that its own code takes from outside, and from a run with every
# name it holds set, that it reads nothing from the environment. Run as:
# edge.sh live TOOL COPY OBJECT, COPY being the tests' copy of the tool and
# OBJECT the tool's compiled source file.
# shellcheck source-path=SCRIPTDIR source=lib.sh
. "$(dirname "$0")/lib.sh"
copy=$(absolute "$3") object=$4

strace -qq -o /dev/null true 2>/dev/null || skip "strace is missing or cannot trace here"

# LeakSanitizer cannot work under ptrace; the sanitizer build's leaks are
# checked by its own run of the other tests.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0

# traced ARGS...: the tool under strace, in the directory $in (or this one),
# its stdout to $out (or /dev/null); prints its opens as 'open "PATH" FLAGS',
# in sorted order, then its writes to stdout and stderr as 'write FD "TEXT"',
# with ' = -1 ERROR' where one failed, in order. (A sanitizer's runtime
# writes to pipes of its own.)
traced() {
  (cd "${in:-.}" && exec strace -qq -f -s 4096 -e trace=open,openat,openat2,creat,write,writev \
    -o "$tmp/trace" "$tool" "$@" >"${out:-/dev/null}" 2>/dev/null)
  sed -E 's/^[0-9]+ +//' "$tmp/trace" >"$tmp/calls"
  # Close-on-exec and large-file support change nothing that is opened.
  sed -En 's/^(open|openat|openat2|creat)\((AT_FDCWD, )?("[^"]*"),? ?([^,)]*).*/open \3 \4/p' \
    "$tmp/calls" | sed -E 's/\|O_(CLOEXEC|LARGEFILE)//g' | sort
  sed -En -e 's/^write\(([12]), ("([^"\\]|\\.)*"), [0-9]+\) += (-1 [A-Z]+).*/write \1 \2 = \4/p' \
    -e 's/^write\(([12]), ("([^"\\]|\\.)*"), [0-9]+\) += [0-9]+$/write \1 \2/p' \
    -e '/^writev\([12],/p' "$tmp/calls"
}

# What every run opens to start, the loader's libraries and a sanitizer's
# own files among them, is what a run that prints only the usage text opens:
# -h calls nothing of the tool's that opens, and must leave /proc/meminfo
# alone.
traced -h >"$tmp/start"
grep '^open' "$tmp/start" >"$tmp/start.opens"
expect '-h opens no /proc/meminfo' '' "$(grep '"/proc/meminfo"' "$tmp/start.opens")"

# trace NAME ARGS CALLS: beyond what the start opens, the run with ARGS opens
# and writes just CALLS, one a line, as traced prints them; a figure on
# stdout is shown as N. out=FILE before trace sends stdout there, and
# in=DIR tool=TOOL runs TOOL in DIR.
trace() {
  local name=$1 args=$2 want=$3 argv got
  read -r -a argv <<<"$args"
  traced "${argv[@]}" >"$tmp/run"
  got=$(grep '^open' "$tmp/run" | comm -13 "$tmp/start.opens" - &&
    grep -v '^open' "$tmp/run" | sed -E 's/^(write 1 )"[0-9]+\\n"/\1"N\\n"/')
  if [[ $got == "$want" ]]; then
    pass "$name"
  else
    fail "$name" "args: $args" "want:" "$want" "got:" "$got" "trace:" "$(cat "$tmp/calls")"
  fi
}

reads='open "/proc/meminfo" O_RDONLY'
figure='write 1 "N\n"'
# The usage text, a write a line, as strace shows it.
lines=$(while IFS= read -r line; do
  printf 'write 1 "%s\\n"\n' "${line%\\n}"
done <<<"$usage")

#                   name                                 args       calls
trace               'a figure: reads, one line written'  ''         "$reads"$'\n'"$figure"
trace               'free in GB: the same'               -fg        "$reads"$'\n'"$figure"
trace               '-h: the usage text, a line a write' -h         "$lines"
trace               '-x: the same, opening nothing'      -x         "$lines"
trace               '--help: the same'                   --help     "$lines"
trace               '-g -h -x: the same'                 '-g -h -x' "$lines"
out=/dev/full trace 'a write error: one line on stderr'  ''         "$reads"$'\n'"$figure = -1 ENOSPC"$'\n''write 2 "talvomeminfo: write error: No space left on device\n"'
# The tests' copy, where its ./meminfo is missing: a message about the file
# is one write too.
mkdir "$tmp/empty"
in=$tmp/empty tool=$copy trace 'no file: one line on stderr' '' 'open "meminfo" O_RDONLY'$'\n''write 2 "talvomeminfo: meminfo: No such file or directory\n"'

# The tool reads no variable of its own, whatever its name: its code calls
# nothing that reads or changes the environment. The executable as a whole
# may: the C library's getopt reads POSIXLY_CORRECT, and a C++ runtime linked
# in may read variables of its own (libstdc++ 13's GLIBCXX_TUNABLES).
expect "the tool's code takes nothing from the environment" '' \
  "$(nm -u --format=posix "$object" | awk '{ print $1 }' | grep -i env)"

# Nor, whatever its code calls, from a name it holds: with every identifier
# in the executable set to a fixture of its own, the run prints what it
# prints without them. The loader's variables and POSIXLY_CORRECT are
# documented, and a sanitizer's runtime reads its own.
printf 'MemTotal: 1024 kB\nMemFree: 1024 kB\n' >"$tmp/meminfo"
mapfile -t names < <(strings -n 2 "$tool" | grep -oE '[A-Za-z_][A-Za-z0-9_]*' |
  grep -vE '^(LD_|POSIXLY_CORRECT$|[A-Z]*SAN_)' | sort -u)
plain=$("$tool" 2>&1; echo "status $?")
set_all=$(env "${names[@]/%/=$tmp/meminfo}" "$tool" 2>&1; echo "status $?")
expect "${#names[@]} names set, each to a file: the figure is the same" "$plain" "$set_all"

finish

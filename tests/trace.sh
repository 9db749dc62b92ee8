#!/usr/bin/env bash
# What the shipped binary asks of the system, under strace: the files that
# each run opens and how, and what it writes, a line at a time. Run as:
# trace.sh --tool TOOL --copy COPY, COPY being the tests' copy of the tool.
# shellcheck disable=SC2154 # inputs and scratch assign the variables named
# shellcheck source-path=SCRIPTDIR source=lib/harness.sh
. "$(dirname "$0")/lib/harness.sh"
inputs tool:program copy:program -- "$@"
scratch tmp

need strace

# LeakSanitizer cannot work under ptrace; the sanitizer build's leaks are
# checked by its own run of the other tests.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0

# traced DIR OUT PROGRAM ARGS...: PROGRAM under strace, in the directory DIR,
# its stdout to the file OUT; prints its opens as 'open "PATH" FLAGS',
# in sorted order, then its writes to stdout and stderr as 'write FD "TEXT"',
# with ' = -1 ERROR' where one failed, in order. (A sanitizer's runtime
# writes to pipes of its own.)
traced() {
  (cd "$1" && exec strace -qq -f -s 4096 -e trace=open,openat,openat2,creat,write,writev \
    -o "$tmp/trace" "${@:3}" >"$2" 2>/dev/null)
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
traced . /dev/null "$tool" -h >"$tmp/start"
grep '^open' "$tmp/start" >"$tmp/start.opens"
expect '-h opens no /proc/meminfo' '' "$(grep '"/proc/meminfo"' "$tmp/start.opens")"

# trace NAME ARGS CALLS: beyond what the start opens, the run with ARGS opens
# and writes just CALLS, one a line, as traced prints them; a figure on
# stdout is shown as N. stdout_to=FILE before trace sends stdout there, and
# copy_in=DIR runs the tests' copy in DIR, in place of the tool.
trace() {
  local name=$1 args=$2 want=$3 argv got program=$tool dir=.
  [[ -z ${copy_in:-} ]] || program=$copy dir=$copy_in
  read -r -a argv <<<"$args"
  traced "$dir" "${stdout_to:-/dev/null}" "$program" ${argv[@]+"${argv[@]}"} >"$tmp/run"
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
  printf 'write 1 "%s\\n"\n' "${line//$'\t'/\\t}"
done <"$(dirname "$0")/fixtures/usage.txt")

#                         name                                 args       calls
                    trace 'a figure: reads, one line written'  ''         "$reads"$'\n'"$figure"
                    trace 'free in GB: the same'               -fg        "$reads"$'\n'"$figure"
                    trace '-h: the usage text, a line a write' -h         "$lines"
                    trace '-x: the same, opening nothing'      -x         "$lines"
                    trace '--help: the same'                   --help     "$lines"
                    trace '-g -h -x: the same'                 '-g -h -x' "$lines"
stdout_to=/dev/full trace 'a write error: one line on stderr'  ''         "$reads"$'\n'"$figure = -1 ENOSPC"$'\n''write 2 "talvomeminfo: write error: No space left on device\n"'
# The tests' copy, where its ./meminfo is missing: a message about the file
# is one write too.
mkdir "$tmp/empty"
copy_in=$tmp/empty trace 'no file: one line on stderr' '' 'open "meminfo" O_RDONLY'$'\n''write 2 "talvomeminfo: meminfo: No such file or directory\n"'

finish

# What the test scripts share. Each is run as SCRIPT MODE TOOL [ARG...]:
#   copy     TOOL is the tests' copy of the tool, which reads ./meminfo
#   mounted  TOOL is the shipped binary, run in a private mount namespace
#            whose /proc holds the fixture as meminfo
#   live     TOOL is the shipped binary, reading this machine's /proc/meminfo
# With TALVOMEMINFO_TEST_LOCALE=NAME in the environment (CTest sets it for a
# table's locale run), the tool runs in the locale NAME, built here.
# A table calls `check` once per row, then `finish`.
# shellcheck shell=bash

set -u
# The scripts read what readelf, objdump, sed and sort print, which a locale
# translates or orders in its own way; the tool runs in C too, but for a
# locale run.
export LC_ALL=C
if (($# < 2)) || [[ ! $1 =~ ^(copy|mounted|live)$ ]]; then
  echo "usage: bash $0 copy|mounted|live TOOL [ARG...] (CONTRIBUTING.md shows a run by hand)" >&2
  exit 2
fi
# absolute PATH: PATH from /, for a tool that runs in a directory of its own.
absolute() { if [[ $1 == /* ]]; then echo "$1"; else echo "$PWD/$1"; fi; }
# env "${as_command[@]}" PATH ARG...: runs PATH, even where a directory on
# the way to it has an = in its name, which env would take for a variable.
# shellcheck disable=SC2016 # the shell that runs PATH expands these
as_command=(/bin/sh -c 'exec "$0" "$@"')
mode=$1
tool=$(absolute "$2")
fixtures=$(dirname "${BASH_SOURCE[0]}")/fixtures
# Scratch space beside the tool, in the build tree, whoever runs the script
# and from wherever: the install tests run what they install, and TMPDIR may
# be mounted noexec.
# A script that runs again in a mount namespace of its own passes its
# scratch directory on in TALVOMEMINFO_TEST_SCRATCH: that run keeps it, and
# the first removes it once the namespace, and what was mounted there, is
# gone.
if [[ -n ${TALVOMEMINFO_TEST_SCRATCH:-} ]]; then
  tmp=$TALVOMEMINFO_TEST_SCRATCH
else
  tmp=$(mktemp -d "${tool%/*}/scratch.XXXXXX")
  trap 'rm -rf "$tmp"' EXIT
fi
passed=0
failed=0
unmet=()
guard=() writer=''

pass() {
  passed=$((passed + 1))
  echo "ok - $1"
}

# fail NAME [DETAIL...]: the details follow the verdict, indented.
fail() {
  failed=$((failed + 1))
  echo "not ok - $1"
  shift
  for detail; do printf '%s\n' "$detail" | sed 's/^/  /'; done
}

# skip REASON: the machine lacks what a script needs (tests/CMakeLists.txt
# makes exit 77 a skip).
skip() {
  echo "skipped: $1"
  exit 77
}

# The needs, their probes and what each costs, are in needs.sh.
# shellcheck source-path=SCRIPTDIR source=needs.sh
. "$(dirname "${BASH_SOURCE[0]}")/needs.sh"

# need NAME: the script cannot run without the need NAME: it skips where
# that is not met.
need() {
  local why
  why=$(unmet_need "$1")
  [[ -z $why ]] || skip "$why"
}

# lacks NAME: true where the need NAME is not met, with lacking saying what
# lacks, for a row that cannot run without it; each need is probed once.
declare -A lacked
lacks() {
  [[ -v lacked[$1] ]] || lacked[$1]=$(unmet_need "$1")
  lacking=${lacked[$1]}
  [[ -n $lacking ]]
}

# expect NAME WANT GOT: one check of a computed value.
expect() {
  if [[ $3 == "$2" ]]; then pass "$1"; else fail "$1" "want: $2" "got:  $3"; fi
}

# unmet NAME REASON: a check that cannot run here; once the others have
# run, the script counts as skipped, unless one of them failed.
unmet() {
  unmet+=("$1: $2")
  echo "skipped - $1: $2"
}

finish() {
  echo "$passed passed, $failed failed${unmet[0]+, ${#unmet[@]} skipped}"
  ((failed == 0)) || exit 1
  ((${#unmet[@]} == 0)) || skip "$(printf '%s; ' "${unmet[@]}")"
}

# runpath ELF: the run path in ELF's dynamic section, as "RUNPATH DIRS"; an
# "RPATH DIRS" is the older tag, which the loader searches even before
# LD_LIBRARY_PATH. Nothing where there is neither.
runpath() {
  readelf -dW "$1" | sed -n 's/.*(\(RUNPATH\|RPATH\)) .*\[\(.*\)\]$/\1 \2/p'
}

# cache TREE KEY: KEY's value in the cache of the build tree TREE.
cache() { sed -n "s/^$2:[^=]*=//p" "$1/CMakeCache.txt"; }

# same NAME FILE1 FILE2: the two files are the same, byte for byte; cmp's
# word, and nothing from a file that differs or is missing.
same() {
  expect "$1" same "$(cmp -s "$2" "$3" && echo same || echo different)"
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

# compiled TREE OBJECT: the command that compiled OBJECT, an object file of
# the build tree TREE, as TREE's compile_commands.json gives it: first the
# directory it ran in, then its words up to its -o, a line each (the
# compiler, the definitions and the flags).
compiled() {
  local object=/${2##*/CMakeFiles/} entry words word
  # The entry's directory and command, each a JSON string on a line of its
  # own; the command is quoted for a POSIX shell, which eval undoes.
  entry=$(awk -v object="$object " '/^  "directory": / { dir = $0 }
    /^  "command": / && index($0, object) { print dir; print; exit }' "$1/compile_commands.json" |
    sed -E 's/^  "[a-z]+": "(.*)",?$/\1/; s/\\(["\\])/\1/g')
  [[ -n $entry ]] || return
  sed -n 1p <<<"$entry"
  eval "words=($(sed -n 2p <<<"$entry"))"
  for word in "${words[@]}"; do
    [[ $word != -o ]] || break
    printf '%s\n' "$word"
  done
}

# rendered PAGE: the man page PAGE as man shows it at MANWIDTH=80, where
# man-db leaves groff its own line length, in plain text.
rendered() { groff -man -Tascii -P-cbou "$1" 2>&1; }

# files: the entries of FILES in the rendered page on stdin, a line each.
# They are the lines indented as the first, for groff indents them
# differently from one version to the next.
files() {
  awk '/^FILES$/ { on = 1; next } on && /^[^ ]/ { exit }
    on && NF { match($0, /^ */); if (!tag) tag = RLENGTH; if (RLENGTH == tag) print $1 }'
}

if [[ $mode == mounted ]]; then
  need namespace
  private_namespace
  mkdir "$tmp/proc"
fi

# A locale run builds its locale with localedef, as any user may, so that it
# does not depend on what the machine has generated; LOCPATH finds it. The
# tool writes ASCII only, so a locale's character set shows in nothing it
# prints: de_DE.ISO-8859-1 groups digits as de_DE.UTF-8 does, and builds in
# a third of the time. Under POSIXLY_CORRECT, localedef fails on the
# warnings that Debian's own locale sources give.
tool_locale=()
if [[ -n ${TALVOMEMINFO_TEST_LOCALE:-} ]]; then
  need locales
  locale=$TALVOMEMINFO_TEST_LOCALE
  mkdir "$tmp/locale"
  env -u POSIXLY_CORRECT localedef -i "${locale%.*}" -f "${locale#*.}" \
    "$tmp/locale/$locale" >"$tmp/log" 2>&1 ||
    skip "localedef cannot build $locale (Debian package locales): $(tail -n 1 "$tmp/log")"
  tool_locale=(LOCPATH="$tmp/locale" LC_ALL="$locale")
  # The rows show something only where the locale does group digits.
  expect "$locale groups digits" 1.000 "$(env "${tool_locale[@]}" printf "%'d" 1000)"
  if env "${tool_locale[@]}" cat "$tmp/none" 2>&1 | grep -q 'No such file'; then
    echo "# $locale does not translate the C library's messages here (Debian package libc-l10n)"
  fi
fi

# How every message about the file begins, for check's STDERR.
# shellcheck disable=SC2034 # for the scripts that source this one
e='talvomeminfo: /proc/meminfo:'
# The usage text, as printf %b text for check's STDOUT.
# shellcheck disable=SC2034 # for the scripts that source this one
usage='usage: talvomeminfo [-t|f] [-g|m|h]
\t-t display total system memory (default)
\t-f display available system memory
\t-m display memory in MB (default)
\t-g display memory in GB
\t-h display this help\n'

# stand MEMINFO: makes $tmp/case/meminfo what MEMINFO says (see check).
stand() {
  local entry=$tmp/case/meminfo
  rm -rf "$tmp/case"
  mkdir "$tmp/case"
  case $1 in
  -) ;;
  @*) cp "$fixtures/${1#@}" "$entry" ;;
  '{dir}') mkdir "$entry" ;;
  '{loop}') ln -s meminfo "$entry" ;;
  # The kernel fails a read of a process's own memory at address 0.
  '{eio}') ln -s /proc/self/mem "$entry" ;;
  # A FIFO that goes on: TEXT, then more lines than any buffer holds, written
  # by cat while this shell holds the FIFO open (fd 9), so a tool that reads
  # to the end waits for ever; guard stops it.
  '{fifo}'*)
    printf '%b' "${1#'{fifo}'}" >"$tmp/goes-on"
    printf 'More%d: 1 kB\n' {3..40000} >>"$tmp/goes-on"
    mkfifo "$entry"
    exec 9<>"$entry"
    cat "$tmp/goes-on" >&9 &
    writer=$!
    guard=(timeout 30)
    ;;
  *) printf '%b' "$1" >"$entry" ;;
  esac
}

# unstand: stops what stand started for a FIFO.
unstand() {
  [[ -n ${writer:-} ]] || return 0
  kill "$writer" 2>/dev/null
  wait "$writer" 2>/dev/null
  exec 9>&-
  writer='' guard=()
}

# PYTHON "${on_terminal[@]}" FD FILE COMMAND...: COMMAND with a pseudo-terminal
# that Python holds on its stdout (FD 1) or its stderr (FD 2), the other as
# it was. What it writes there goes to FILE, each "\r\n" that the terminal
# makes of a "\n" turned back, to compare with what a pipe gets; a signal
# that ends it is reported as a shell reports one, 128 plus its number.
# Python ignores SIGPIPE and SIGXFSZ, which run's env resets for the tool.
on_terminal=(-c '
import os, pty, sys
on, capture, command = int(sys.argv[1]), sys.argv[2], sys.argv[3:]
other = os.dup(3 - on)
pid, terminal = pty.fork()
if pid == 0:
    os.dup2(other, 3 - on)
    os.close(other)
    os.execvp(command[0], command)
out = b""
while True:
    try:
        chunk = os.read(terminal, 4096)
    except OSError:  # EIO: no process has the terminal open any more
        break
    if not chunk:
        break
    out += chunk
with open(capture, "wb") as file:
    file.write(out.replace(b"\r\n", b"\n"))
code = os.waitstatus_to_exitcode(os.waitpid(pid, 0)[1])
sys.exit(code if code >= 0 else 128 - code)
')

# run ARGS...: the tool, with $tmp/case/meminfo as its /proc/meminfo and its
# stderr in $tmp/got.err (or on a terminal); in the locale run's locale;
# with SIGPIPE and SIGXFSZ at their defaults whatever this shell inherited,
# or the one that ignoring=SIGNAL names ignored; on a terminal, where check
# says so; under stand's guard, if it set one.
run() {
  local command=(env --default-signal=PIPE --default-signal=XFSZ ${ignoring:+"--ignore-signal=$ignoring"}
    ${tool_locale[@]+"${tool_locale[@]}"} "${as_command[@]}" "$tool" "$@")
  # The guard and the terminal come first, so that the process that the
  # last of them starts becomes the tool, whose ID the mounted /proc below
  # shows.
  local outer=(${guard[@]+"${guard[@]}"} ${terminal[@]+"${terminal[@]}"})
  # Where the terminal holds the tool's stderr, the wrapper's own goes aside.
  local err=$tmp/got.err
  [[ ${terminal_fd:-} != 2 ]] || err=$tmp/wrapper.err
  case $mode in
  live) ${outer[@]+"${outer[@]}"} "${command[@]}" 2>"$err" ;;
  copy) (cd "$tmp/case" && exec ${outer[@]+"${outer[@]}"} "${command[@]}" 2>"$err") ;;
  mounted)
    # /proc is a tmpfs holding meminfo, a link to the case's entry (which
    # dangles when there is none), and the process's own entries, which a
    # sanitizer build reads; the real /proc stays reachable at $tmp/proc.
    # shellcheck disable=SC2016 # the inner shell expands its own arguments
    ${outer[@]+"${outer[@]}"} "${private[@]}" sh -c 'mount --bind /proc "$1" &&
      mount -t tmpfs none /proc && ln -s "$1/self" /proc/self && ln -s "$1/$$" "/proc/$$" &&
      ln -s "$2" /proc/meminfo && shift 2 && exec "$@"' \
      sh "$tmp/proc" "$tmp/case/meminfo" "${command[@]}" 2>"$err"
    ;;
  esac
}

# differ STREAM: how the wanted and the got STREAM differ, as diff -u, and
# the changed lines byte by byte where they hold a tab, a carriage return or
# another byte that would not show.
differ() {
  echo "std$1:"
  diff -u --label wanted --label got "$tmp/want.$1" "$tmp/got.$1" >"$tmp/diff"
  cat "$tmp/diff"
  sed -n '3,${/^[-+]/p;}' "$tmp/diff" >"$tmp/changed"
  if [[ -n $(LC_ALL=C tr -d '[:print:]\n' <"$tmp/changed") ]]; then
    echo "changed lines, byte by byte:"
    od -An -c "$tmp/changed"
  fi
}

# check NAME ARGS MEMINFO STDOUT STDERR STATUS
#   ARGS is split at blanks, and never globbed. MEMINFO, STDOUT and STDERR are
#   printf %b text, so \n, \t, \r and \0 work. MEMINFO stands in for
#   /proc/meminfo: '-' is nothing there at all, @NAME the file NAME in
#   fixtures/, {dir} a directory, {loop} a symbolic link to itself, {eio}
#   a file whose every read fails, and {fifo}TEXT a FIFO that holds TEXT and
#   goes on, never ending: a run still reading it after 30 s is stopped, with
#   status 124.
#   STDERR is written as the shipped tool says it, naming /proc/meminfo.
#   stdout_to=WHERE before check sends stdout elsewhere: a device such as
#   /dev/full, 'closed', or 'pipe', a pipe whose reader has gone; it is then
#   not compared. stdout_to=terminal is a terminal, compared as a file is,
#   and so is stderr_to=terminal for stderr.
#   stdout_to=room:N is a file that has room for N more bytes, and it must
#   end up holding the first N bytes of STDOUT. ignoring=SIGNAL before check
#   runs the tool with SIGNAL (PIPE or XFSZ) ignored, so that a write past
#   the end fails instead of raising it.
check() {
  local name=$1 args=$2 meminfo=$3 want_out=$4 want_err=$5 want_status=$6
  local to=${stdout_to:-} status=0 wrong=() diffs=() argv room=0 block terminal=() terminal_fd=''
  read -r -a argv <<<"$args"
  [[ $to != terminal ]] || terminal_fd=1
  [[ ${stderr_to:-} != terminal ]] || terminal_fd=2
  if [[ -n $terminal_fd ]]; then
    if lacks pty; then
      unmet "$name" "$lacking"
      return
    fi
    # The interpreter itself, found once: a version manager's shim on PATH
    # (pyenv's) costs a start-up of its own at every run.
    python=${python:-$(python3 -c 'import sys; print(sys.executable)')}
    terminal=("$python" "${on_terminal[@]}" "$terminal_fd" "$tmp/got.$( ((terminal_fd == 1)) && echo out || echo err)")
  fi
  stand "$meminfo"
  # Nothing of the row before may pass for this one's.
  rm -f "$tmp/got.out" "$tmp/got.err"
  [[ $mode == copy ]] && want_err=${want_err//\/proc\/meminfo/meminfo}
  printf '%b' "$want_out" >"$tmp/want.out"
  printf '%b' "$want_err" >"$tmp/want.err"
  case $to in
  '') run "${argv[@]}" >"$tmp/got.out" || status=$? ;;
  terminal) run "${argv[@]}" >"$tmp/wrapper.out" || status=$? ;;
  closed) run "${argv[@]}" >&- || status=$? ;;
  pipe)
    # A FIFO opened for reading and writing lets its write end be opened
    # without blocking; closing the first then leaves no reader at all.
    rm -f "$tmp/fifo" && mkfifo "$tmp/fifo"
    # shellcheck disable=SC2094 # both ends of the FIFO, on purpose
    (exec 3<>"$tmp/fifo" 4>"$tmp/fifo" 3<&- && run "${argv[@]}" >&4) || status=$?
    ;;
  room:*)
    room=${to#room:}
    # ulimit -f counts blocks of 1024 bytes, or of 512 in bash's POSIX mode,
    # which POSIXLY_CORRECT in the environment turns on.
    block=1024
    [[ -o posix ]] && block=512
    head -c $((block - room)) /dev/zero >"$tmp/full"
    # The shell's own report of a tool killed by SIGXFSZ is not the tool's.
    (ulimit -f 1 && run "${argv[@]}") >>"$tmp/full" 2>/dev/null || status=$?
    tail -c +$((block - room + 1)) "$tmp/full" >"$tmp/got.out"
    head -c "$room" "$tmp/want.out" >"$tmp/want.cut" && mv "$tmp/want.cut" "$tmp/want.out"
    ;;
  *) run "${argv[@]}" >"$to" || status=$? ;;
  esac
  ((${#guard[@]} == 0 || status != 124)) || diffs+=("still reading after 30 s: stopped")
  unstand
  if [[ $to == '' || $to == terminal || $to == room:* ]] && ! cmp -s "$tmp/want.out" "$tmp/got.out"; then
    wrong+=(stdout)
    diffs+=("$(differ out)")
  fi
  if ! cmp -s "$tmp/want.err" "$tmp/got.err"; then
    wrong+=(stderr)
    diffs+=("$(differ err)")
  fi
  [[ $status == "$want_status" ]] || wrong+=(status)
  if ((${#wrong[@]} == 0)); then
    pass "$name"
    return
  fi
  # A long MEMINFO is shown by its start.
  ((${#meminfo} <= 200)) || meminfo="${meminfo:0:200}... (${#meminfo} characters)"
  fail "$name: wrong ${wrong[*]}" "args: $args" "meminfo: $meminfo" \
    "status: want $want_status, got $status" "${diffs[@]}"
}

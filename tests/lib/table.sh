# shellcheck shell=bash
# The table engine, which the table scripts source in place of harness.sh,
# which it sources itself. A table says once, with `table`, which tool it
# runs and how, then calls `check` once a row, then `finish`. The tool runs
# one of three ways:
#   copy     the tests' copy of the tool, which reads ./meminfo, run in a
#            directory that holds the row's meminfo
#   mounted  the shipped binary, run in a private mount namespace whose
#            /proc holds the row's meminfo
#   live     the shipped binary, reading this machine's /proc/meminfo
# `table` keeps these in variables of its own, table_*, which only the
# functions below read.
# shellcheck source-path=SCRIPTDIR source=harness.sh
. "${BASH_SOURCE[0]%/*}/harness.sh"

table_fixtures=${BASH_SOURCE[0]%/*/*}/fixtures
# How every message about the file begins, for check's STDERR.
# shellcheck disable=SC2034 # for the tables
file_error='talvomeminfo: /proc/meminfo:'
# The usage text, from fixtures/usage.txt, as printf %b text for check's
# STDOUT.
# shellcheck disable=SC2034 # for the tables
usage=$(<"$table_fixtures/usage.txt")'\n'
# By its absolute path, as a copy's row runs it from the row's directory,
# and a table run by hand may have been given a relative one.
table_terminal=$(cd "${BASH_SOURCE[0]%/*}" && pwd)/on-terminal.py

# table TOOL RUN SCRATCH [LOCALE]: the rows run TOOL as RUN says (copy,
# mounted or live), make their files in the directory SCRATCH, and run the
# tool in the locale LOCALE where one is given, built here.
table() {
  table_tool=$1 table_run=$2 table_scratch=$3 table_private=() table_locale=() table_python=
  case $table_run in
  copy | live) ;;
  mounted)
    need namespace
    private_namespace table_private
    mkdir "$table_scratch/proc"
    ;;
  esac
  [[ -z ${4:-} ]] || table_in_locale "$4"
}

# table_in_locale NAME: the tool runs in the locale NAME, which localedef
# builds here, as any user may, so that the run does not depend on what the
# machine has generated; LOCPATH finds it. The tool writes ASCII only, so a
# locale's character set shows in nothing it prints: de_DE.ISO-8859-1 groups
# digits as de_DE.UTF-8 does, and builds in a third of the time. Under
# POSIXLY_CORRECT, localedef fails on the warnings that Debian's own locale
# sources give.
table_in_locale() {
  local locale=$1 dir=$table_scratch/locale
  need locales
  mkdir "$dir"
  env -u POSIXLY_CORRECT localedef -i "${locale%.*}" -f "${locale#*.}" "$dir/$locale" \
    >"$dir.log" 2>&1 ||
    skip "localedef cannot build $locale (Debian package locales): $(tail -n 1 "$dir.log")"
  table_locale=(LOCPATH="$dir" LC_ALL="$locale")
  # The rows show something only where the locale does group digits.
  expect "$locale groups digits" 1.000 "$(env "${table_locale[@]}" printf "%'d" 1000)"
  if env "${table_locale[@]}" cat "$dir/none" 2>&1 | grep -q 'No such file'; then
    echo "# $locale does not translate the C library's messages here (Debian package libc-l10n)"
  fi
}

# table_with_terminal VAR: the rows may put the tool on a terminal, which
# python3 holds, where needs.sh's pty is met; its interpreter found once, as
# a version manager's shim on PATH (pyenv's) costs a start of its own at
# every run. Fails, with why in VAR, where there is no pseudo-terminal.
table_with_terminal() {
  table_python=''
  ! lacks pty "$1" || return 1
  table_python=$(python3 -c 'import sys; print(sys.executable)')
}

# place_meminfo DIR MEMINFO VAR: makes DIR afresh, holding as meminfo what
# MEMINFO says (see check); for a FIFO, sets VAR to the process that writes
# it, and else to nothing. Fails where the fixture MEMINFO names is missing.
# shellcheck disable=SC2034 # place_writer is the caller's variable, by name
place_meminfo() {
  local dir=$1 meminfo=$2 entry=$1/meminfo
  local -n place_writer=$3
  place_writer=''
  rm -rf "$dir"
  mkdir "$dir"
  case $meminfo in
  -) ;;
  @*) cp -- "$table_fixtures/${meminfo#@}" "$entry" ;;
  '{dir}') mkdir "$entry" ;;
  '{loop}') ln -s meminfo "$entry" ;;
  # The kernel fails a read of a process's own memory at address 0.
  '{eio}') ln -s /proc/self/mem "$entry" ;;
  # A FIFO that goes on: TEXT, then more lines than any buffer holds, written
  # by cat while this shell holds the FIFO open (fd 9), so a tool that reads
  # to the end waits for ever.
  '{fifo}'*)
    printf '%b' "${meminfo#'{fifo}'}" >"$dir.goes-on"
    printf 'More%d: 1 kB\n' {3..40000} >>"$dir.goes-on"
    mkfifo "$entry"
    exec 9<>"$entry"
    cat "$dir.goes-on" >&9 &
    place_writer=$!
    ;;
  *) printf '%b' "$meminfo" >"$entry" ;;
  esac
}

# stop_writer PID: stops the process that writes a FIFO, and closes it.
stop_writer() {
  [[ -n $1 ]] || return 0
  kill "$1" 2>/dev/null
  wait "$1" 2>/dev/null
  exec 9>&-
}

# launch CASE ERR N COMMAND...: runs COMMAND, its first N words being the
# wrappers that come before the tool, as the table runs its tool, with its
# stderr in the file ERR: as it is, live; in the directory CASE, for the
# copy; and, mounted, in the private namespace, its /proc a tmpfs holding
# meminfo, a link to CASE's (which dangles when there is none), and the
# process's own entries, which a sanitizer build reads, while the real
# /proc stays reachable in the scratch directory. The wrappers come first,
# so that the process that the last of them starts becomes the tool, whose
# ID the mounted /proc shows.
launch() {
  local case=$1 err=$2 outer=("${@:4:$3}")
  shift $((3 + $3))
  case $table_run in
  live) ${outer[@]+"${outer[@]}"} "$@" 2>"$err" ;;
  copy) (cd "$case" && exec ${outer[@]+"${outer[@]}"} "$@" 2>"$err") ;;
  mounted)
    # shellcheck disable=SC2016 # the inner shell expands its own arguments
    ${outer[@]+"${outer[@]}"} "${table_private[@]}" sh -c 'mount --bind /proc "$1" &&
      mount -t tmpfs none /proc && ln -s "$1/self" /proc/self && ln -s "$1/$$" "/proc/$$" &&
      ln -s "$2" /proc/meminfo && shift 2 && exec "$@"' \
      sh "$table_scratch/proc" "$case/meminfo" "$@" 2>"$err"
    ;;
  esac
}

# differ DIR STREAM: how the wanted and the got STREAM in DIR differ, as
# diff -u, and the changed lines byte by byte where they hold a tab, a
# carriage return or another byte that would not show.
differ() {
  local dir=$1 stream=$2 diff changed
  echo "std$stream:"
  diff=$(diff -u --label wanted --label got "$dir/want.$stream" "$dir/got.$stream")
  printf '%s\n' "$diff"
  changed=$(sed -n '3,${/^[-+]/p;}' <<<"$diff")
  if [[ -n $(LC_ALL=C tr -d '[:print:]\n' <<<"$changed") ]]; then
    echo "changed lines, byte by byte:"
    od -An -c <<<"$changed"
  fi
}

# verdict NAME DIR STREAMS WANT GOT DETAIL...: the verdict on a run whose
# status was GOT: it passes where GOT is WANT and each of the STREAMS (out,
# err) in DIR is want.STREAM byte for byte; it fails otherwise, with the
# DETAILs, the two statuses and how each stream differs.
verdict() {
  local name=$1 dir=$2 streams=$3 want=$4 got=$5 wrong=() diffs=() stream
  shift 5
  for stream in $streams; do
    cmp -s "$dir/want.$stream" "$dir/got.$stream" && continue
    wrong+=("std$stream")
    diffs+=("$(differ "$dir" "$stream")")
  done
  [[ $got == "$want" ]] || wrong+=(status)
  if ((${#wrong[@]} == 0)); then
    pass "$name"
  else
    fail "$name: wrong ${wrong[*]}" "$@" "status: want $want, got $got" "${diffs[@]}"
  fi
}

# check NAME ARGS MEMINFO STDOUT STDERR STATUS
#   ARGS is split at blanks, and never globbed. MEMINFO, STDOUT and STDERR are
#   printf %b text, so \n, \t, \r and \0 work. MEMINFO stands in for
#   /proc/meminfo: '-' is nothing there at all, @NAME the file NAME in
#   fixtures/ (a row whose fixture is missing fails), {dir} a directory,
#   {loop} a symbolic link to itself, {eio} a file whose every read fails,
#   and {fifo}TEXT a FIFO that holds TEXT and goes on, never ending: a run
#   still reading it after 30 s is stopped, with status 124.
#   STDERR is written as the shipped tool says it, naming /proc/meminfo.
#   stdout_to=WHERE before check sends stdout elsewhere: a device such as
#   /dev/full, 'closed', or 'pipe', a pipe whose reader has gone; it is then
#   not compared. stdout_to=terminal is a terminal, compared as a file is,
#   and so is stderr_to=terminal for stderr, once table_with_terminal has
#   said yes.
#   stdout_to=room:N is a file that has room for N more bytes, and it must
#   end up holding the first N bytes of STDOUT. ignoring=SIGNAL before check
#   runs the tool with SIGNAL (PIPE or XFSZ) ignored, so that a write past
#   the end fails instead of raising it; the tool runs with both at their
#   defaults otherwise, whatever this shell inherited.
check() {
  local name=$1 args=$2 meminfo=$3 want_out=$4 want_err=$5 want_status=$6
  local to=${stdout_to:-} err_to=${stderr_to:-} ignore=${ignoring:-}
  local dir=$table_scratch status=0 streams=err stopped=() argv writer outer=() command err room block
  read -r -a argv <<<"$args"
  if ! place_meminfo "$dir/case" "$meminfo" writer 2>"$dir/place.err"; then
    fail "$name: its meminfo cannot be made" "meminfo: $meminfo" "$(cat "$dir/place.err")"
    return
  fi
  # Nothing of the row before may pass for this one's.
  rm -f "$dir/got.out" "$dir/got.err"
  [[ $table_run == copy ]] && want_err=${want_err//\/proc\/meminfo/meminfo}
  printf '%b' "$want_out" >"$dir/want.out"
  printf '%b' "$want_err" >"$dir/want.err"

  [[ -z $writer ]] || outer+=(timeout 30)
  err=$dir/got.err
  if [[ $to == terminal ]]; then
    outer+=("$table_python" "$table_terminal" 1 "$dir/got.out")
  elif [[ $err_to == terminal ]]; then
    outer+=("$table_python" "$table_terminal" 2 "$dir/got.err")
    err=$dir/wrapper.err
  fi
  command=(env --default-signal=PIPE --default-signal=XFSZ ${ignore:+"--ignore-signal=$ignore"}
    ${table_locale[@]+"${table_locale[@]}"} "${as_command[@]}" "$table_tool" ${argv[@]+"${argv[@]}"})
  set -- "$dir/case" "$err" "${#outer[@]}" ${outer[@]+"${outer[@]}"} "${command[@]}"
  case $to in
  '') launch "$@" >"$dir/got.out" || status=$? ;;
  terminal) launch "$@" >"$dir/wrapper.out" || status=$? ;;
  closed) launch "$@" >&- || status=$? ;;
  pipe)
    # A FIFO opened for reading and writing lets its write end be opened
    # without blocking; closing the first then leaves no reader at all.
    rm -f "$dir/fifo" && mkfifo "$dir/fifo"
    # shellcheck disable=SC2094 # both ends of the FIFO, on purpose
    (exec 3<>"$dir/fifo" 4>"$dir/fifo" 3<&- && launch "$@" >&4) || status=$?
    ;;
  room:*)
    room=${to#room:}
    # ulimit -f counts blocks of 1024 bytes, or of 512 in bash's POSIX mode,
    # which POSIXLY_CORRECT in the environment turns on.
    block=1024
    [[ -o posix ]] && block=512
    head -c $((block - room)) /dev/zero >"$dir/full"
    # The shell's own report of a tool killed by SIGXFSZ is not the tool's.
    (ulimit -f 1 && launch "$@") >>"$dir/full" 2>/dev/null || status=$?
    tail -c +$((block - room + 1)) "$dir/full" >"$dir/got.out"
    head -c "$room" "$dir/want.out" >"$dir/want.cut" && mv "$dir/want.cut" "$dir/want.out"
    ;;
  *) launch "$@" >"$to" || status=$? ;;
  esac
  [[ -z $writer || $status != 124 ]] || stopped=("still reading after 30 s: stopped")
  stop_writer "$writer"

  [[ $to != '' && $to != terminal && $to != room:* ]] || streams='out err'
  # A long MEMINFO is shown by its start.
  ((${#meminfo} <= 200)) || meminfo="${meminfo:0:200}... (${#meminfo} characters)"
  verdict "$name" "$dir" "$streams" "$want_status" "$status" "args: $args" "meminfo: $meminfo" \
    ${stopped[@]+"${stopped[@]}"}
}

#!/usr/bin/env bash
# The tool and the tests' copy, clean under valgrind's memcheck, each run
# exiting with the status the tool gives it.
set -euo pipefail
# shellcheck source=.ci/lib.sh
. "$(dirname "$0")/../lib.sh"
work_directory
copy_of_tree
packages readme valgrind
readme_tree

# [out=FILE] memcheck STATUS COMMAND...: COMMAND runs clean under valgrind and
# exits with STATUS, the tool's own; valgrind's status 99 means it found an
# error, and any other status than STATUS that the binary did not run as it
# should (one built with a sanitizer will not start under valgrind). The
# tool's stdout goes to FILE.
memcheck() {
  local want=$1 status=0
  shift
  valgrind -q --error-exitcode=99 --leak-check=full \
    --errors-for-leak-kinds=definite,indirect "$@" >"${out:-/dev/null}" || status=$?
  if ((status == 99)); then
    die "memcheck: errors in: $*"
  elif ((status != want)); then
    die "memcheck: status $status, not $want: $*"
  fi
  echo "memcheck: clean: $* (status $status)"
}
for run in 0: 0:-f 0:-g 0:-fg 0:-h 1:-x; do
  # shellcheck disable=SC2086 # the options are a list of words
  memcheck "${run%%:*}" build/meminfo/talvomeminfo ${run#*:}
done
# The tests' copy reads ./meminfo: run it where that is missing, a
# directory, unreadable, and no number.
cwd_copy=$PWD/build/tests/talvomeminfo-cwd
cases=$work/memcheck
mkdir -p "$cases/none" "$cases/dir/meminfo" "$cases/eio"
ln -s /proc/self/mem "$cases/eio/meminfo"
mkdir "$cases/nan" && printf 'MemTotal: lots kB\n' >"$cases/nan/meminfo"
for case in none dir eio nan; do
  (cd "$cases/$case" && memcheck 2 "$cwd_copy" -f)
done
out=/dev/full memcheck 2 build/meminfo/talvomeminfo -h

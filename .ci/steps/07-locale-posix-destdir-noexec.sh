#!/usr/bin/env bash
# The suite where people build: a Turkish locale, POSIXLY_CORRECT, an
# exported DESTDIR and a TMPDIR mounted noexec, all at once.
set -euo pipefail
# shellcheck source=.ci/lib.sh
. "$(dirname "$0")/../lib.sh"
work_directory
copy_of_tree
packages readme
readme_tree
private_namespace private >&2

cases=$work/surroundings
mkdir -p "$cases/noexec"
# The locale is built here, as an ordinary user could, and found by LOCPATH;
# localedef fails under POSIXLY_CORRECT on the warnings of Debian's sources.
env -u POSIXLY_CORRECT localedef -i tr_TR -f UTF-8 "$cases/tr_TR.UTF-8"
# Each, as the suite gets it: Turkish upper-cases i to a dotted İ, which no C
# locale does.
proof=()
# shellcheck disable=SC2016 # the wrapper expands them
{
  proven 'the Turkish locale built here' 'i=i && [[ ${i^^} == İ ]]'
  proven 'POSIXLY_CORRECT' '[[ -v POSIXLY_CORRECT ]]'
  proven 'an exported DESTDIR' '[[ -n ${DESTDIR:-} ]]'
  proven 'a TMPDIR mounted noexec' '[[ ,$(findmnt -no OPTIONS --mountpoint "$TMPDIR"), == *,noexec,* ]]'
}
# shellcheck disable=SC2016 # the inner shell expands its own arguments
"${private[@]}" bash -c 'mount -t tmpfs -o noexec tmpfs "$1" && shift && exec "$@"' \
  bash "$cases/noexec" env LOCPATH="$cases" LC_ALL=tr_TR.UTF-8 POSIXLY_CORRECT=1 \
  DESTDIR="$cases/destdir" TMPDIR="$cases/noexec" "${proof[@]}" \
  ctest --test-dir build --output-on-failure --no-tests=error -j "$(nproc)" 2>&1 | tee "$work/log"
all_ran "$work/log"
[[ ! -e $cases/destdir ]] || die "the suite installed into an exported DESTDIR"

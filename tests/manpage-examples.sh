#!/usr/bin/env bash
# The man page's EXAMPLES do what the page says of them: each example, its
# .EX block as a reader copies it, is run by sh with the tests' copy of the
# tool on PATH as talvomeminfo, in a directory whose meminfo the row gives.
# Every example is run by a row, and every row runs an example of the page.
# Run as: manpage-examples.sh --page PAGE --copy COPY, PAGE being the
# configured page and COPY the tests' copy of the tool.
# shellcheck disable=SC2154 # inputs and scratch assign the variables named
# shellcheck source-path=SCRIPTDIR source=lib/table.sh
. "$(dirname "$0")/lib/table.sh"
inputs page:file copy:program -- "$@"
scratch tmp

# unescape LINE VAR: LINE of roff source as the page shows it, in VAR. The
# examples escape only the minus, as \-; another escape fails, as this would
# run something other than what the reader sees.
unescape() {
  [[ ${1//\\-/} != *\\* ]] || return 1
  printf -v "$2" %s "${1//\\-/-}"
}

# The examples, in the order of the page: the lines of each .EX block of
# the EXAMPLES section, read from the roff source, so that no groff is
# needed.
examples=()
section='' block=no
while IFS= read -r line; do
  if [[ $line == '.SH '* ]]; then
    section=${line#.SH }
  elif [[ $section != EXAMPLES ]]; then
    continue
  elif [[ $line == .EX ]]; then
    block=yes examples+=('')
  elif [[ $line == .EE ]]; then
    block=no
  elif [[ $block == yes ]]; then
    # A request in the block, or an unknown escape, is not shell text.
    if [[ $line == [.\']* ]] || ! unescape "$line" line; then
      fail "example ${#examples[@]}: a line that is not plain text" "line: $line"
    fi
    examples[-1]+=$line$'\n'
  fi
done <"$page"
((${#examples[@]} > 0)) || fail "the page's EXAMPLES hold an example" "page: $page"

# The tool as the examples call it: the tests' copy, which reads ./meminfo.
mkdir "$tmp/bin"
ln -s "$copy" "$tmp/bin/talvomeminfo"
ran=()

# example NAME N MEMINFO THEN STDOUT STDERR STATUS: the page's example N,
# followed by the shell line THEN, in a directory whose meminfo is MEMINFO
# (printf %b text, or - for none), prints STDOUT and STDERR (printf %b text)
# and exits with STATUS.
example() {
  local name=$1 n=$2 meminfo=$3 then=$4 dir=$tmp/case status=0
  if ((n < 1 || n > ${#examples[@]})); then
    fail "$name: the page has no example $n" "it has ${#examples[@]}"
    return
  fi
  ran[n]=yes
  rm -rf "$dir" && mkdir "$dir"
  [[ $meminfo == - ]] || printf '%b' "$meminfo" >"$dir/meminfo"
  printf '%b' "$5" >"$tmp/want.out"
  printf '%b' "$6" >"$tmp/want.err"
  # A script's /bin/sh, with the tool where a user's PATH finds it.
  (cd "$dir" && PATH=$tmp/bin:$PATH exec sh -c "${examples[n - 1]}$then") \
    </dev/null >"$tmp/got.out" 2>"$tmp/got.err" || status=$?
  verdict "$name" "$tmp" 'out err' "$7" "$status" "example $n:" "${examples[n - 1]}" "then: $then" \
    "meminfo: $meminfo"
}

# A machine's MemTotal is less than the memory installed (the page's
# NOTES): with 4 GB, 3931 MB here; with 3.5 GB, 3485 MB. The first example
# guards the start of a script, whose next line says that it started; the
# line after the second shows the cache it sized.
go_on='echo started'
# shellcheck disable=SC2016 # the example's shell expands it
show_cache='echo "$cache_mb"'

#       name                                        example meminfo                                       then          stdout      stderr                                               status
example 'refuses to start below 3000 MB'            1       'MemTotal: 3071999 kB\nMemFree: 1536999 kB\n' "$go_on"      ''          '3000 MB of memory needed, 2999 MB here\n'           1
example 'starts at exactly 3000 MB'                 1       'MemTotal: 3072000 kB\nMemFree: 1536999 kB\n' "$go_on"      'started\n' ''                                                   0
example 'starts with 4 GB installed'                1       'MemTotal: 4025732 kB\nMemFree: 1536999 kB\n' "$go_on"      'started\n' ''                                                   0
example 'starts with 3.5 GB installed'              1       'MemTotal: 3569112 kB\nMemFree: 1536999 kB\n' "$go_on"      'started\n' ''                                                   0
example "no meminfo: the tool's status and message" 1       -                                             "$go_on"      ''          'talvomeminfo: meminfo: No such file or directory\n' 2
example 'a quarter of 1503 MB, rounded down'        2       'MemTotal: 3073023 kB\nMemFree: 1539072 kB\n' "$show_cache" '375\n'     ''                                                   0
example "no meminfo: the tool's status, no cache"   2       -                                             "$show_cache" ''          'talvomeminfo: meminfo: No such file or directory\n' 2

for ((n = 1; n <= ${#examples[@]}; n++)); do
  [[ -n ${ran[n]:-} ]] || fail "example $n is run by no row" "${examples[n - 1]}"
done

finish

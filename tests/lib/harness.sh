# shellcheck shell=bash
# What every test script sources: its inputs, given by name; its scratch
# directory; its verdicts, a line each; and what the machine lacks for it.
# A script reads its inputs first, with `inputs`, and ends with `finish`.
set -u
# The scripts read what readelf, objdump, sed and sort print, which a locale
# translates or orders in its own way; the tool runs in C too, but where a
# table gives it a locale on purpose.
export LC_ALL=C

# The needs, their probes and what each costs.
# shellcheck source-path=SCRIPTDIR source=needs.sh
. "${BASH_SOURCE[0]%/*}/needs.sh"

# env "${as_command[@]}" PATH ARG...: runs PATH, even where a directory on
# the way to it has an = in its name, which env would take for a variable.
# shellcheck disable=SC2016,SC2034 # the shell that runs PATH expands these
as_command=(/bin/sh -c 'exec "$0" "$@"')

# "${clean_env[@]}" COMMAND...: COMMAND as a packager's tooling or a
# user's own shell runs it, with nothing of the caller's environment: no
# CXXFLAGS, LDFLAGS, DESTDIR, nor any variable of CMake's own.
# shellcheck disable=SC2034 # for the scripts
clean_env=(env -i PATH="$PATH" HOME="${HOME:-/}" TMPDIR="${TMPDIR:-/tmp}")

# total_mb: this machine's total memory in MB, as the kernel's first line
# gives it in kB.
total_mb() {
  local kb
  read -r _ kb _ </proc/meminfo
  echo $((kb / 1024))
}

# The verdicts so far, which finish sums up; and whether the script is held
# to the needs stated for it (inputs).
harness_stated=''
harness_passed=0
harness_failed=0
harness_unmet=()

# inputs NAME:KIND... -- ARG...: the script's inputs, each given in the ARGs
# as --NAME VALUE, into the shell variable NAME (a - in NAME is a _ there).
# KIND is program (an executable file), file, dir,
# text, words (given any number of times, into an array), or the values
# the input may take, as a|b|c; with a ? after KIND the input may be left
# out, and is then empty. A path is made absolute. An input that is
# missing, unknown, given twice or not of its kind stops the script with
# status 2, a failure: a test never passes having read nothing. Every
# script also takes what tests/CMakeLists.txt gives each test, its name
# and the needs it states for it, --test NAME --needs "NEED...", into test
# and needs: given them, the script must ask for each of those needs, and
# no other (need, lacks); run by hand without them, it is not held to any.
inputs() {
  local -A kinds=([test]='text?' [needs]='text?') values=()
  local name kind value wanted=''
  while (($#)) && [[ $1 != -- ]]; do
    kinds[${1%%:*}]=${1#*:}
    wanted+=" --${1%%:*} ${1#*:}"
    shift
  done
  shift
  while (($#)); do
    name=${1#--}
    if [[ $1 != --* || ! -v kinds[$name] || $# -lt 2 ]]; then
      inputs_error "$wanted" "$1: not one of its inputs, or no value follows"
    elif [[ ${kinds[$name]%\?} == words ]]; then
      values[$name]+="$2"$'\n'
    elif [[ -v values[$name] ]]; then
      inputs_error "$wanted" "--$name is given twice"
    else
      values[$name]=$2
    fi
    shift 2
  done
  harness_stated=${values[needs]+held}
  for name in "${!kinds[@]}"; do
    kind=${kinds[$name]%\?}
    if [[ ! -v values[$name] ]]; then
      [[ ${kinds[$name]} == *\? ]] || inputs_error "$wanted" "--$name is missing"
      values[$name]=''
    fi
    value=${values[$name]}
    case $kind in
    program | file | dir)
      [[ -z $value || $value == /* ]] || value=$PWD/$value
      ;;&
    program) [[ -z $value || (-f $value && -x $value) ]] || inputs_error "$wanted" "--$name $value: no program there" ;;
    file) [[ -z $value || -f $value ]] || inputs_error "$wanted" "--$name $value: no file there" ;;
    dir) [[ -z $value || -d $value ]] || inputs_error "$wanted" "--$name $value: no directory there" ;;
    text) ;;
    words)
      if [[ -n $value ]]; then
        mapfile -t "${name//-/_}" <<<"${value%$'\n'}"
      else
        mapfile -t "${name//-/_}" </dev/null
      fi
      continue
      ;;
    *) [[ -z $value || "|$kind|" == *"|$value|"* ]] || inputs_error "$wanted" "--$name $value: not one of $kind" ;;
    esac
    printf -v "${name//-/_}" %s "$value"
  done
}

# inputs_error WANTED REASON: how the script is run, and why this run is not.
inputs_error() {
  echo "usage: bash $0$1 (its header says what each is)" >&2
  echo "$0: $2" >&2
  exit 2
}

# scratch VAR: a new directory in the working directory, named in VAR and
# removed when the script exits. CTest runs each test in the build tree's
# tests directory: the install tests run what they install, which a TMPDIR
# mounted noexec would refuse, and nothing is left in TMPDIR.
scratch() {
  local dir
  dir=$(mktemp -d "$PWD/scratch.XXXXXX") || exit 2
  # What a test makes closed to its owner (a directory it may enter but not
  # read) is opened first, so that nothing is left behind whatever the exit.
  # shellcheck disable=SC2064 # the path is known now
  trap "chmod -R u+rwX $(printf %q "$dir") 2>/dev/null; rm -rf $(printf %q "$dir")" EXIT
  printf -v "$1" %s "$dir"
}

pass() {
  harness_passed=$((harness_passed + 1))
  echo "ok - $1"
}

# fail NAME [DETAIL...]: the details follow the verdict, indented.
fail() {
  harness_failed=$((harness_failed + 1))
  echo "not ok - $1"
  shift
  local detail
  for detail; do printf '%s\n' "$detail" | sed 's/^/  /'; done
}

# expect NAME WANT GOT: one check of a computed value.
expect() {
  if [[ $3 == "$2" ]]; then pass "$1"; else fail "$1" "want: $2" "got:  $3"; fi
}

# same NAME FILE1 FILE2: the two files are the same, byte for byte; a file
# that is missing is never the same as anything.
same() {
  local verdict=different
  [[ ! -f $2 || ! -f $3 ]] || ! cmp -s "$2" "$3" || verdict=same
  expect "$1" same "$verdict"
}

# skip REASON: the machine lacks what the script needs; the script ends,
# counted as skipped (tests/CMakeLists.txt makes status 77 a skip).
skip() {
  echo "skipped: $1"
  # A check that failed before stays a failure, whatever stops the rest.
  ((harness_failed == 0)) || { echo "$harness_failed failed before"; exit 1; }
  exit 77
}

# unmet NAME REASON: a check that cannot run here; once the others have
# run, the script counts as skipped, unless one of them failed.
unmet() {
  harness_unmet+=("$1: $2")
  echo "skipped - $1: $2"
}

# need NAME: the script cannot run without the need NAME (needs.sh), and
# skips where it is not met. A NAME that needs.sh does not know is the
# script's own error: unmet_need's exit ends only the command substitution
# it runs in, so the script stops here, with status 2.
need() {
  local reason
  reason=$(unmet_need "$1") || exit 2
  asked "$1"
  [[ -z $reason ]] || skip "$reason"
}

# lacks NAME VAR: true where the need NAME is not met, with what lacks in
# VAR, for checks that cannot run without it; as need does, a NAME that
# needs.sh does not know stops the script with status 2.
lacks() {
  local lacks_reason
  lacks_reason=$(unmet_need "$1") || exit 2
  asked "$1"
  printf -v "$2" %s "$lacks_reason"
  [[ -n $lacks_reason ]]
}

# asked NEED: the script asks for NEED, which, where tests/CMakeLists.txt
# states the test's needs, must be one of them: the test fails otherwise,
# as its label would be missing, and CI would not see it skip without it.
harness_asked=()
# shellcheck disable=SC2154 # test and needs: inputs assigns them
asked() {
  harness_asked+=("$1")
  [[ -z $harness_stated || " $needs " == *" $1 "* ]] && return
  fail "the test $test asks for the need $1, which tests/CMakeLists.txt does not state for it"
  finish
}

finish() {
  local need
  # A need stated and never asked for labels the test with what it does
  # not need.
  for need in ${harness_stated:+$needs}; do
    [[ " ${harness_asked[*]} " == *" $need "* ]] ||
      fail "the test $test states the need $need, in tests/CMakeLists.txt, and never asks for it"
  done
  echo "$harness_passed passed, $harness_failed failed${harness_unmet[0]+, ${#harness_unmet[@]} skipped}"
  ((harness_failed == 0)) || exit 1
  ((harness_passed > 0 || ${#harness_unmet[@]} > 0)) || { echo "no check ran"; exit 1; }
  ((${#harness_unmet[@]} == 0)) || skip "$(printf '%s; ' "${harness_unmet[@]}")"
}

# listing DIR [ENTRY...]: what is under DIR, or only the ENTRYs there and
# what is under them, a line each, by path: mode, type (d, f, l...) and the
# path from DIR. Nothing for an ENTRY that is not there.
listing() {
  local dir=$1
  shift
  if (($#)); then
    (cd "$dir" && find "$@" -printf '%m %y %p\n' 2>/dev/null)
  else
    find "$dir" -mindepth 1 -printf '%m %y %P\n'
  fi | sort -k 3
}

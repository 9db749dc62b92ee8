# What the test scripts share. Each is run as SCRIPT MODE TOOL [ARG...]:
#   stdin    TOOL is the tests' copy of the tool, which reads its standard
#            input where the tool reads /proc/meminfo, so that any file can
#            stand in for it
#   mounted  TOOL is the shipped binary itself, run in a private mount
#            namespace with the fixture mounted over /proc/meminfo
#   live     TOOL is the shipped binary, reading this machine's /proc/meminfo
# A table calls `check` once per row, then `finish`.

set -u
mode=$1
tool=$2
fixtures=$(dirname "${BASH_SOURCE[0]}")/fixtures
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
passed=0
failed=0

pass() {
  passed=$((passed + 1))
  echo "ok - $1"
}

# fail NAME [DETAIL...]: one line per detail follows the verdict.
fail() {
  failed=$((failed + 1))
  echo "not ok - $1"
  shift
  for detail; do echo "  $detail"; done
}

# skip REASON: the machine lacks what a script needs. CI has all of it, so
# there a skip is a failure, not a pass that hides a missing check.
skip() {
  echo "skipped: $1"
  [[ ${CI:-} == true ]] && exit 1
  exit 77
}

# expect NAME WANT GOT: one check of a computed value.
expect() {
  if [[ $3 == "$2" ]]; then pass "$1"; else fail "$1" "want: $2" "got:  $3"; fi
}

finish() {
  echo "$passed passed, $failed failed"
  ((failed == 0))
}

if [[ $mode == mounted ]] && ! unshare -rm true 2>/dev/null; then
  skip "this machine gives no private mount namespace (unshare -rm)"
fi

# run FILE ARGS...: the tool with FILE as its /proc/meminfo ('-': none at all).
run() {
  local file=$1
  shift
  case $mode in
  live) "$tool" "$@" ;;
  stdin)
    if [[ $file == - ]]; then "$tool" "$@" <&-; else "$tool" "$@" <"$file"; fi
    ;;
  mounted)
    if [[ $file == - ]]; then
      # An empty /proc but for the process's own entries, which a sanitizer
      # build reads; the real /proc stays reachable through a second mount.
      mkdir -p "$tmp/proc"
      unshare -rm sh -c 'mount --bind /proc "$1" && mount -t tmpfs none /proc &&
        ln -s "$1/self" /proc/self && ln -s "$1/$$" "/proc/$$" && shift && exec "$@"' \
        sh "$tmp/proc" "$tool" "$@"
    else
      unshare -rm sh -c 'mount --bind "$1" /proc/meminfo && shift && exec "$@"' \
        sh "$file" "$tool" "$@"
    fi
    ;;
  esac
}

# check NAME ARGS MEMINFO STDOUT STDERR STATUS
#   ARGS is split at blanks. MEMINFO, STDOUT and STDERR are printf %b text, so
#   \n, \t, \r and \0 work; MEMINFO '-' means there is no file to open, and
#   @NAME is the file NAME in fixtures/.
#   STDERR is written as the shipped tool says it, naming /proc/meminfo.
#   With stdout_to=FILE set, stdout goes there and is not compared.
check() {
  local name=$1 args=$2 meminfo=$3 want_out=$4 want_err=$5 want_status=$6
  local file=- out=${stdout_to:-$tmp/got.out} status=0 wrong=()
  case $meminfo in
  -) ;;
  @*) file=$fixtures/${meminfo#@} ;;
  *)
    file=$tmp/meminfo
    printf '%b' "$meminfo" >"$file"
    ;;
  esac
  [[ $mode == stdin ]] && want_err=${want_err//\/proc\/meminfo/\/dev\/stdin}
  printf '%b' "$want_out" >"$tmp/want.out"
  printf '%b' "$want_err" >"$tmp/want.err"
  # shellcheck disable=SC2086 # ARGS is a list of words
  run "$file" $args >"$out" 2>"$tmp/got.err" || status=$?
  if [[ -z ${stdout_to:-} ]] && ! cmp -s "$tmp/want.out" "$out"; then
    wrong+=(stdout)
  fi
  cmp -s "$tmp/want.err" "$tmp/got.err" || wrong+=(stderr)
  [[ $status == "$want_status" ]] || wrong+=(status)
  if ((${#wrong[@]} == 0)); then
    pass "$name"
    return
  fi
  local details=("args: $args" "meminfo: $meminfo"
    "status: want $want_status, got $status")
  for stream in out err; do
    [[ $stream == out && -n ${stdout_to:-} ]] && continue
    details+=("std$stream want: $(od -An -c "$tmp/want.$stream")"
      "std$stream got:  $(od -An -c "$tmp/got.$stream")")
  done
  fail "$name: wrong ${wrong[*]}" "${details[@]}"
}

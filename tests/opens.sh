#!/usr/bin/env bash
# The usage text needs no memory figures: -h and unknown options must not
# so much as open /proc/meminfo. strace watches the shipped binary.
# shellcheck source-path=SCRIPTDIR source=lib.sh
. "$(dirname "$0")/lib.sh"

strace -qq -o /dev/null true 2>/dev/null || skip "strace is missing or cannot trace here"

# opens ARGS yes|no: whether the tool, run with ARGS, opens /proc/meminfo.
opens() {
  local args=$1 want=$2 got=no argv
  read -r -a argv <<<"$args"
  strace -qq -f -e trace=open,openat,openat2 -o "$tmp/trace" \
    "$tool" "${argv[@]}" >/dev/null 2>&1
  grep -q '"/proc/meminfo"' "$tmp/trace" && got=yes
  if [[ $got == "$want" ]]; then
    pass "'$args' opens /proc/meminfo: $want"
  else
    fail "'$args' opens /proc/meminfo: want $want, got $got" "$(cat "$tmp/trace")"
  fi
}

# A figure opens the file, which shows that the trace sees it at all.
opens ''         yes
opens '-fg'      yes
opens '-h'       no
opens '-g -h -x' no
opens '-x'       no
opens '--help'   no

finish

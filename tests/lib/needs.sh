#!/usr/bin/env bash
# What the tests need of the machine beyond the build's own tools, each said
# here once: how a need is probed, what is missing where it is not met (with
# the Debian package that brings it), and what goes unchecked meanwhile.
# harness.sh sources this file: a script that cannot run at all without a
# need calls `need NAME`, and checks that cannot, `lacks NAME`. Run on its
# own, as configure runs it, it prints the needs that are not met here.
# shellcheck shell=bash

# private_namespace VAR: sets the array VAR to the command that runs the
# rest of its line in a private mount namespace. Root has one of its own,
# and needs no user namespace, in which it would have no rights over files
# whose owner is not mapped there (a checkout in another user's 0700 home);
# any other user gets one inside a user namespace of their own. Where
# neither works, as in a chroot whose root is not a mount point, it fails,
# and says why each did.
# shellcheck disable=SC2034 # private_into is the caller's array, by name
private_namespace() {
  local -n private_into=$1
  local own user
  if own=$(unshare -m true 2>&1); then
    private_into=(unshare -m)
  elif user=$(unshare -rm true 2>&1); then
    private_into=(unshare -rm)
  else
    echo "unshare -m: ${own##*$'\n'}; unshare -rm: ${user##*$'\n'}"
    return 1
  fi
}

# The probes: each succeeds where its need is met, and otherwise may print
# a line that says why.
probe_strace() { strace -qq -o /dev/null true 2>&1; }
probe_groff() { command -v groff >/dev/null || echo 'no groff on PATH'; }
probe_python3() { command -v python3 >/dev/null || echo 'no python3 on PATH'; }
probe_pty() { python3 -c 'import os; os.openpty()' 2>&1 | tail -n 1; }
probe_locales() {
  command -v localedef >/dev/null && [[ -e /usr/share/i18n/locales/de_DE ]] ||
    echo 'no localedef, or no locale source de_DE'
}
probe_ninja() { command -v ninja >/dev/null || echo 'no ninja on PATH'; }
# /proc bound, as the tables' mounted runs bind it.
probe_namespace() {
  local private
  private_namespace private && "${private[@]}" mount --bind /proc /proc 2>&1 | tail -n 1
}
# An overlay on /usr/local, its upper layer in a tmpfs over /tmp, all inside
# the namespace, as the README's lines get one. mount and mkdir are run by
# the paths they have outside, as the tmpfs hides whatever PATH holds in
# /tmp.
probe_overlay() {
  local private tools=()
  mapfile -t tools < <(readlink -f "$(command -v mount)" "$(command -v mkdir)" 2>/dev/null)
  ((${#tools[@]} == 2)) || { echo 'no mount or mkdir on PATH'; return; }
  # shellcheck disable=SC2016 # the inner shell expands its own arguments
  private_namespace private && "${private[@]}" sh -c '"$1" -t tmpfs tmpfs /tmp && "$2" /tmp/u /tmp/w &&
    "$1" -t overlay -o lowerdir=/usr/local,upperdir=/tmp/u,workdir=/tmp/w overlay /usr/local' \
    sh "${tools[@]}" 2>&1 | tail -n 1
}

# A row a need: its name; the commands whose absence it stands for, those
# its probe looks for (CI takes each away to see the tests that need it
# skip); what is missing where it is not met; and what goes unchecked.
#    need       commands          lack                                                                 cost
need_rows=(
  strace    strace            'strace is missing or cannot trace here (Debian package strace)'      'nothing checks which files the tool opens and how, or what it writes'
  groff     groff             'groff is missing (Debian package groff-base)'                         "the man page is not checked for warnings, its options, its version or FILES"
  python3   python3           'python3 is missing (Debian package python3)'                          'the reader is not run on 300 generated files against rules modelled apart'
  pty       python3           'no pseudo-terminal: python3 (Debian package python3) cannot open one' 'nothing checks that the tool on a terminal writes what it writes to a pipe, nor that a row on a terminal compares its streams'
  locales   localedef         'localedef or its locale sources are missing (Debian package locales)' "nothing checks that a locale leaves the figures and the messages alone, nor that the table's locale reaches the tool"
  ninja     ninja             'ninja is missing (Debian package ninja-build)'                        'the configurations built with Ninja, one generator for several build types among them, are not tried'
  namespace 'unshare mount'   'this machine gives no private mount namespace'                        "the tables run only on the tests' copy, not on the shipped binary, and the table engine is not tried mounted"
  overlay   'unshare mount'   'this machine gives no overlay on /usr/local in a private mount namespace' "the README's install lines are not run"
)
need_columns=4

# unmet_need NAME: nothing, where the need NAME is met; otherwise what is lacking,
# the probe's reason, and what goes unchecked, as one line.
unmet_need() {
  local i reason status=0
  for ((i = 0; i < ${#need_rows[@]}; i += need_columns)); do
    [[ ${need_rows[i]} == "$1" ]] || continue
    reason=$("probe_$1") || status=$?
    # A probe that says nothing and succeeds is a need met.
    [[ $status != 0 || -n $reason ]] || return 0
    echo "${need_rows[i + 2]}${reason:+ ($reason)}; so ${need_rows[i + 3]}"
    return 0
  done
  echo "needs.sh knows no need $1" >&2
  exit 2
}

# unmet_needs: each need that is not met here, as "  NAME: what unmet_need
# says", a line each; nothing where every need is met.
unmet_needs() {
  local i line
  for ((i = 0; i < ${#need_rows[@]}; i += need_columns)); do
    line=$(unmet_need "${need_rows[i]}")
    [[ -z $line ]] || printf '  %s: %s\n' "${need_rows[i]}" "$line"
  done
}

[[ ${BASH_SOURCE[0]} != "$0" ]] || unmet_needs

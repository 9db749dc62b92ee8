#!/usr/bin/env bash
# The README's apt-get line as written, as root; an ordinary user cannot
# run it, so for them what it installs must be there.
# shellcheck source=.ci/lib.sh
. "$(dirname "$0")/../lib.sh"

if ((EUID == 0)); then
  run_documented apt
else
  packages readme
  cannot_run apt "only root may install packages"
  echo "not root: the README's apt-get line is not run, but every package it names is installed"
fi

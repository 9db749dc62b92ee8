# shellcheck shell=bash
# shellcheck disable=SC2154 # project, work, copy, step and the table: .ci/lib.sh's, the step's and docs.sh's
# What the machine has: the Debian packages that a step needs.

# packages NAME...: the Debian packages NAME are installed, where the NAME
# `readme` stands for those of the README's apt-get line; root installs
# what is missing, an ordinary user cannot.
packages() {
  local name line missing=() wanted=()
  for name; do
    if [[ $name == readme ]]; then
      line=$(documented_text "$project" apt) || exit 1
      read -r -a line_packages <<<"${line##*--no-install-recommends }"
      wanted+=("${line_packages[@]}")
    else
      wanted+=("$name")
    fi
  done
  for name in "${wanted[@]}"; do
    [[ $(dpkg-query -W -f '${db:Status-Status}' "$name" 2>/dev/null) == installed ]] || missing+=("$name")
  done
  ((${#missing[@]})) || return 0
  ((EUID == 0)) || die "not installed, and only root can install them: ${missing[*]}"
  echo "installing: ${missing[*]}"
  apt-get update -q >/dev/null
  apt-get install -y -q --no-install-recommends "${missing[@]}"
}

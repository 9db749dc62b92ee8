# shellcheck shell=bash
# shellcheck disable=SC2154 # copy and project: .ci/lib.sh's and the step's
# What the machine has: the Debian packages that a step needs.

# packages NAME...: the Debian packages NAME are installed, where the NAME
# `readme` stands for every package of the README's apt-get line, in the
# step's copy of the tree; root installs what is missing, an ordinary user
# cannot.
packages() {
  local name word line words wanted=() missing=()
  for name; do
    if [[ $name == readme ]]; then
      line=$(documented_text "${copy:-$project}" apt) || exit 1
      read -r -a words <<<"${line##*apt-get install }"
      for word in "${words[@]}"; do
        [[ $word == -* ]] || wanted+=("$word")
      done
    else
      wanted+=("$name")
    fi
  done
  for name in "${wanted[@]}"; do
    [[ $(dpkg-query -W -f '${db:Status-Status}' "$name" 2>/dev/null) == installed ]] || missing+=("$name")
  done
  ((${#missing[@]})) || return 0
  is_root || die "not installed, and only root can install them: ${missing[*]}"
  echo "installing: ${missing[*]}"
  apt-get update -q >/dev/null
  apt-get install -y -q --no-install-recommends "${missing[@]}"
}

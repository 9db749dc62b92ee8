#!/usr/bin/env bash
# The README's install lines, as written: every documented line that the
# table gives this test runs, with the default configuration's tree as the
# README's build, under a umask that would keep what it makes from every
# other user, on what users really have: an earlier install, and another
# tool's files beside the tool's. Each exits, prints and leaves behind what
# its row says. The lines get a /usr/local, /tmp and /opt of their own:
# overlays, in a private mount namespace, that show what is there (a
# checkout in /usr/local/src, a cmake in /usr/local/bin) and keep what the
# lines write, which must be nothing but the product's own once the rows
# are done; each is shown to be one before any line runs. A line that names
# any other path fails before anything runs. Run as: readme-install.sh
# --source SOURCE --tree TREE --test NAME, SOURCE being the tree whose
# README's lines it runs, TREE the default configuration's, tests and all,
# and NAME this test's, by which the table gives it its lines.
# shellcheck disable=SC2154 # inputs and scratch assign the variables named
# shellcheck source-path=SCRIPTDIR source=lib/harness.sh
. "$(dirname "$0")/lib/harness.sh"
# shellcheck source-path=SCRIPTDIR source=lib/tree.sh
. "$(dirname "$0")/lib/tree.sh"
# shellcheck source-path=SCRIPTDIR source=lib/docs.sh
. "$(dirname "$0")/lib/docs.sh"
# The script runs again in the namespace, as root of its own or as a user
# in one, with the scratch directory made for it as --inside; held to its
# needs outside, where it asks for them.
inputs source:dir tree:dir test:text inside:dir? -- "$@"
# The lines, each by the name of its row in the table.
declare -A texts=()
mapfile -t names < <(documented_by "test:$test")
((${#names[@]} > 0)) || { fail "the table of documented lines gives test:$test lines to run"; finish; }
for name in "${names[@]}"; do
  texts[$name]=$(documented_text "$source" "$name" 2>&1) || { fail "the documented line $name" "${texts[$name]}"; finish; }
done
lines=$(printf '%s\n' "${texts[@]}")

# What the lines are given, each with the one entry in it that the lines and
# their states own; a line that names a path outside them, or leaves them
# through .. or ~, would reach the real system.
given=(/usr/local talvo /tmp pkg /opt talvo)
# named_paths LINE: the words of LINE that are paths from / or ~, or that
# climb with .., a line each.
named_paths() {
  grep -oE "(^|[[:space:]=:\"'])(/|~|[^[:space:]]*\.\.)[^[:space:]:\"';&|]*" <<<"$1" | sed -E "s/^[[:space:]=:\"']//"
}
if [[ -z $inside ]]; then
  within="^(${given[0]}|${given[2]}|${given[4]})(/|\$)" outside=''
  while IFS= read -r line; do
    while IFS= read -r path; do
      [[ -z $path ]] || [[ $path =~ $within && $path != *..* ]] || outside+="$line: $path"$'\n'
    done < <(named_paths "$line")
  done <<<"$lines"
  if [[ -n $outside ]]; then
    fail "the lines name nothing outside ${given[0]}, ${given[2]} and ${given[4]}" "$outside"
    finish
  fi
  need overlay
  scratch tmp
  private_namespace private
  "${private[@]}" bash "$0" --source "$source" --tree "$tree" --test "$test" --inside "$tmp"
  exit
fi
tmp=$inside

# Overlays on the three, their upper layers in a tmpfs of their own. Where
# the scratch directory or the tree lies under one of them, it is bound back
# over its shadow, so that what is written there is real. Each is reached
# through a descriptor held open on it, which also keeps a comma or a colon
# in its path out of the overlay's options.
# Where a mount fails, nothing runs: the lines would write to the system's
# own directories. What it says is kept in memory, as the scratch directory
# may lie in the shadow of an overlay just mounted, and writing there would
# copy its directories up, which a user namespace cannot do for a directory
# whose owner it does not map.
mounted() {
  local said
  said=$("$@" 2>&1) || skip "no private ${*: -1} here ($*): ${said##*$'\n'}"
}
modes_before=$(stat -c '%a %n' "${given[0]}" "${given[2]}" "${given[4]}")
mkdir "$tmp/layers"
mounted mount -t tmpfs tmpfs "$tmp/layers"
exec 3<"$tmp" 4<"$tree" 5<"$tmp/layers"
for ((i = 0; i < ${#given[@]}; i += 2)); do
  dir=${given[i]} layer=${given[i]//\//-}
  mkdir "$tmp/layers/$layer" "$tmp/layers/$layer/upper" "$tmp/layers/$layer/work"
  chmod --reference="$dir" "$tmp/layers/$layer/upper" 2>/dev/null
  chown --reference="$dir" "$tmp/layers/$layer/upper" 2>/dev/null
  mounted mount -t overlay -o \
    "lowerdir=$dir,upperdir=/proc/self/fd/5/$layer/upper,workdir=/proc/self/fd/5/$layer/work" overlay "$dir"
  mounted mount -c --rbind /proc/self/fd/3 "$tmp"
done
mounted mount -c --rbind /proc/self/fd/4 "$tree"
exec 3<&- 4<&- 5<&-
# upper DIR: the upper layer of DIR's overlay, which the last checks read.
upper() { echo "$tmp/layers/${1//\//-}/upper"; }
# overlaid DIR: nothing, where DIR is a mount of its own, an overlay, and a
# file made in it lands in its upper layer; otherwise why not. Nothing is
# made in DIR before the mount on it is known to be the overlay.
overlaid() {
  local device fs probe
  device=$(mountpoint -d "$1" 2>&1) || { echo "$device"; return; }
  fs=$(awk -v device="$device" -v dir="$1" '$3 == device && $5 == dir { sub(/.* - /, ""); print $1 }' /proc/self/mountinfo)
  [[ $fs == overlay ]] || { echo "the mount on $1 is ${fs:-not in /proc/self/mountinfo}, not an overlay"; return; }
  probe=$(mktemp "$1/readme-install.XXXXXX" 2>&1) || { echo "$probe"; return; }
  [[ -f $(upper "$1")/${probe##*/} ]] || echo "$probe is not in $(upper "$1")"
  rm "$probe"
}
# Where one of the three is not, no line runs: it would write to the
# system's own directory.
for ((i = 0; i < ${#given[@]}; i += 2)); do
  expect "${given[i]} is an overlay of its own, whose upper layer is read" '' "$(overlaid "${given[i]}")"
done
((harness_failed == 0)) || finish
[[ -d $tree/tests ]] || fail "the tree is the default configuration's, tests and all" "$tree/tests is missing"

mkdir "$tmp/readme"
ln -s "$tree" "$tmp/readme/build"
# The lines run as a user types them into a shell of their own: no DESTDIR
# or CMAKE_INSTALL_MODE from the caller's environment reaches them.

# The states that a row starts from, each made under the usual umask; each
# says why, where it cannot be made here (a /usr/local/talvo of another
# user's, in a user namespace).
umask 022
# The state that the README's own install line leaves.
installed() {
  (cd "$tmp/readme" && "${clean_env[@]}" bash -c "${texts[install]}") >"$tmp/log" 2>&1 ||
    tail -n 1 "$tmp/log"
}
another_tool() {
  mkdir -p /usr/local/talvo/lib &&
    install -m 750 /dev/null /usr/local/talvo/bin/talvoctl &&
    install -m 640 /dev/null /usr/local/talvo/share/man/man1/talvoctl.1 &&
    install -m 644 /dev/null /usr/local/talvo/lib/libtalvo.so.1
}
state_nothing() { rm -rf /usr/local/talvo /tmp/pkg /opt/talvo 2>&1 | tail -n 1; }
# An install by an earlier version, whose CMake left its directories to
# root's umask 077, beside another tool's files in modes of their own.
state_earlier() {
  state_nothing && (umask 077 && mkdir -p /usr/local/talvo/bin /usr/local/talvo/share/man/man1) &&
    echo 'an earlier version' >/usr/local/talvo/bin/talvomeminfo &&
    echo 'an earlier page' >/usr/local/talvo/share/man/man1/talvomeminfo.1 &&
    chmod 755 /usr/local/talvo/bin/talvomeminfo && another_tool && chmod 700 /usr/local/talvo/lib &&
    touch -d 2025-01-01 /usr/local/talvo/bin/talvomeminfo /usr/local/talvo/share/man/man1/talvomeminfo.1
}
state_installed() { state_nothing && installed; }
state_beside() { state_installed && another_tool; }
state_removed() {
  state_installed && rm /usr/local/talvo/bin/talvomeminfo /usr/local/talvo/share/man/man1/talvomeminfo.1
}
state_removed_beside() { state_removed && another_tool; }

# An ordinary user runs the tool and reads its page where the PATH line
# finds them, as man-db finds a page in the share/man beside a bin on PATH;
# where the suite runs as root, that user is nobody.
# shellcheck disable=SC2016 # the user's shell expands it
use='command -v talvomeminfo && talvomeminfo && bin=$(dirname "$(command -v talvomeminfo)") &&
  head -c 3 "${bin%/bin}/share/man/man1/talvomeminfo.1"'
nobody=()
read -r _ outer_uid _ </proc/self/uid_map
((outer_uid != 0)) || nobody=(setpriv --reuid=nobody --regid="$(id -gn nobody)" --clear-groups)

# row NAME LINE STATE STATUS OUTPUT DIR AFTER: from STATE, the documented
# line LINE, by its row's name, run from where `build` is the tree under
# umask 077, exits with STATUS, prints OUTPUT (printf %b text) and leaves
# DIR as AFTER, as listing prints it from DIR's parent.
# then=COMMAND before row runs COMMAND after the line, in its shell, and
# as=user there runs both as the ordinary user above. The name of each line
# that a row is for, whether or not its state can be made here, is listed
# in the scratch directory's file ran.
row() {
  local name=$1 line=${texts[$2]:-} state=$3 want_status=$4 want_output=$5 dir=$6 want_after=$7 why
  local status=0 output runner=()
  if [[ -z $line ]]; then
    fail "$name" "the table of documented lines does not give test:$test the line $2"
    return
  fi
  echo "$2" >>"$tmp/ran"
  why=$("state_$state") || why=${why:-could not be made}
  if [[ -n $why ]]; then
    unmet "$name" "its state, $state, cannot be made here: $why"
    return
  fi
  [[ ${as:-} != user ]] || runner=(${nobody[@]+"${nobody[@]}"})
  output=$(cd "$tmp/readme" && umask 077 && ${runner[@]+"${runner[@]}"} "${clean_env[@]}" bash -c "$line${then:+ && $then}" 2>&1) ||
    status=$?
  expect "$name: its status and output" "status $want_status"$'\n'"$(printf '%b' "$want_output")" \
    "status $status"$'\n'"$output"
  expect "$name: what it leaves in $dir" "$(printf '%b' "$want_after")" "$(listing "${dir%/*}" "${dir##*/}")"
}

# What the install lines print, and leave.
installing='-- Install configuration: "Release"
-- Installing: %s/bin/talvomeminfo
-- Installing: %s/share/man/man1/talvomeminfo.1'
# shellcheck disable=SC2059 # the format is the text above
installs_to() { printf -- "$installing" "$1" "$1"; }
# An earlier install beside another tool, mended by the repair line.
repaired='755 d talvo
755 d talvo/bin
750 f talvo/bin/talvoctl
755 f talvo/bin/talvomeminfo
700 d talvo/lib
644 f talvo/lib/libtalvo.so.1
755 d talvo/share
755 d talvo/share/man
755 d talvo/share/man/man1
640 f talvo/share/man/man1/talvoctl.1
644 f talvo/share/man/man1/talvomeminfo.1'
# Another tool's files, once the tool's are removed: the directories stay.
others='755 d talvo
755 d talvo/bin
750 f talvo/bin/talvoctl
755 d talvo/lib
644 f talvo/lib/libtalvo.so.1
755 d talvo/share
755 d talvo/share/man
755 d talvo/share/man/man1
640 f talvo/share/man/man1/talvoctl.1'

#   name                                          line    state          status output                                    dir               after
row 'install'                                     install nothing        0      "$(installs_to /usr/local/talvo)"         /usr/local/talvo  "$(layout talvo bin share/man)"
row 'install over an earlier one: its modes kept' install earlier        0      "$(installs_to /usr/local/talvo)"         /usr/local/talvo  "${repaired//755 d/700 d}"
row 'install, staged with DESTDIR'                staged  nothing        0      "$(installs_to /tmp/pkg/usr/local/talvo)" /tmp/pkg          "$(layout pkg/usr/local/talvo bin share/man)"
row 'install to another prefix'                   prefix  nothing        0      "$(installs_to /opt/talvo)"               /opt/talvo        "$(layout talvo bin share/man)"
row 'repair an earlier install'                   repair  earlier        0      ''                                        /usr/local/talvo  "$repaired"
then=$use as=user \
row "PATH finds the tool and its page${nobody[0]:+, for nobody}" path installed 0 "/usr/local/talvo/bin/talvomeminfo\n$(total_mb)\n.TH" /usr/local/talvo "$(layout talvo bin share/man)"
row 'remove the files, beside another tool'       remove  beside         0      ''                                        /usr/local/talvo  "$others"
row 'remove the directories, beside another tool' rmdir   removed_beside 0      ''                                        /usr/local/talvo  "$others"
row 'remove the files'                            remove  installed      0      ''                                        /usr/local/talvo  "$(layout talvo bin share/man | grep ' d ')"
row 'remove the directories'                      rmdir   removed        0      ''                                        /usr/local/talvo  ''

expect 'each documented line that the table gives it runs in a row' "$(printf '%s\n' "${names[@]}" | LC_ALL=C sort)" \
  "$(LC_ALL=C sort -u "$tmp/ran")"
# Once the product's entries are gone, what the lines and their states wrote
# in each of the three is nothing, but where an entry of the product's was
# there before (a whiteout, a character device, hides it).
state_nothing
for ((i = 0; i < ${#given[@]}; i += 2)); do
  expect "${given[i]} holds what it held, but for ${given[i + 1]}" '' \
    "$(listing "$(upper "${given[i]}")" | grep -vxE "[0-7]+ c ${given[i + 1]}")"
done
expect 'each keeps its mode' "$modes_before" "$(stat -c '%a %n' "${given[0]}" "${given[2]}" "${given[4]}")"

finish

#!/usr/bin/env bash
# The README's test command as written, run by an ordinary user under
# umask 077, in a copy of the tree of that user's own: every test passes,
# and the suite leaves build/tests and TMPDIR as it found them; then, in
# that copy, the user's own run of one step, 01-packages, ends clean. Root
# runs them as nobody; an ordinary user, as themselves.
set -euo pipefail
# shellcheck source=.ci/lib.sh
. "$(dirname "$0")/../lib.sh"
work_directory
copy_of_tree
packages readme

user=$work/user
copy_tree "$project" "$user/talvo meminfo"
mkdir "$user/tmp"
as_user=(env -i PATH="$PATH" HOME="$user" TMPDIR="$user/tmp" CXX=g++)
if ((EUID == 0)); then
  group=$(id -gn nobody)
  chown -R nobody:"$group" "$user"
  chmod 711 "$work"
  as_user=(setpriv --reuid=nobody --regid="$group" --clear-groups "${as_user[@]}")
fi
"${as_user[@]}" test -r "$user/talvo meminfo/CMakeLists.txt" ||
  die "the ordinary user cannot reach $user, in TMPDIR: CI needs a TMPDIR that every user may enter"
# shellcheck disable=SC2016 # the inner shell expands its own arguments
in_copy=(bash -c 'umask 077 && cd "$1" && shift && exec "$@"' bash "$user/talvo meminfo")
configure "$work/configure.log" "${as_user[@]}" "${in_copy[@]}" cmake -S . -B build "${strict[@]}"
"${as_user[@]}" "${in_copy[@]}" cmake --build build -j "$(nproc)" >"$work/build.log" 2>&1 ||
  { cat "$work/build.log"; die "the user's build failed"; }

# What is in build/tests: each entry's type and mode, and a file's size;
# not its time, as the README's line configures again, and newer CMakes
# write their files afresh; nor CMakeFiles, where its build may still
# consolidate the dependencies that make found.
listed() {
  find "$user/talvo meminfo/build/tests" -path '*/CMakeFiles' -prune -o -type d -printf '%y %m %P\n' \
    -o -printf '%y %m %s %P\n' | sort
}
listed >"$work/user.before"
# As the suite gets them: an ordinary user by both its real and its
# effective ids (bash takes the real ones where the two differ), the umask,
# and the user's own HOME and empty TMPDIR.
proof=()
# shellcheck disable=SC2016 # the wrapper expands them
{
  proven 'an ordinary user, by real and effective ids' '(($(id -ru) != 0 && $(id -u) != 0))'
  proven 'umask 077' '[[ $(umask) == 0077 ]]'
  proven "the user's HOME and empty TMPDIR" \
    "[[ \$HOME == $(printf %q "$user") && \$TMPDIR == $(printf %q "$user/tmp") && -z \$(ls -A \"\$TMPDIR\") ]]"
}
run_documented_line test "${as_user[@]}" "${in_copy[@]}" "${proof[@]}"
listed >"$work/user.after"
diff "$work/user.before" "$work/user.after" || die "the user's run of the suite changed build/tests"
# And a step run alone, as the user runs one, in the checkout that holds
# their build: 01-packages, whose apt-get line is root's alone.
run_line '^== 1 step: clean$' 'bash .ci/run 01-packages' "${as_user[@]}" "${in_copy[@]}"
[[ -z $(find "$user/tmp" -mindepth 1) ]] || die "the user's runs left in TMPDIR: $(find "$user/tmp" -mindepth 1)"
echo "the user's runs left build/tests and TMPDIR as they were"

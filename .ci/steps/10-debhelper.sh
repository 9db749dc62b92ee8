#!/usr/bin/env bash
# The README's debhelper form, in a trial debian/rules holding its lines as
# written, through dh_auto_configure: what the README's Packaging line
# gives reaches the cache, and CMake reads each switch of the form.
set -euo pipefail
# shellcheck source=.ci/lib.sh
. "$(dirname "$0")/../lib.sh"
work_directory
copy_of_tree
packages readme debhelper

version=$(sed -n 's/^  VERSION \([0-9.]*\)$/\1/p' CMakeLists.txt)
[[ -n $version ]] || die "CMakeLists.txt declares no version"
package=$work/package/talvomeminfo-$version
copy_tree "$project" "$package"
mkdir "$package/debian"
target=$(documented_text "$copy" dh-target) && line=$(documented_text "$copy" dh-line) || exit 1
rules=("$target" "$line")
printf '#!/usr/bin/make -f\n%%:\n\tdh $@\n\n%s\n%s\n' "${rules[@]}" >"$package/debian/rules"
chmod 755 "$package/debian/rules"
printf '%s\n' 'Source: talvomeminfo' 'Maintainer: CI <ci@localhost>' \
  'Build-Depends: debhelper-compat (= 13), cmake, g++' '' 'Package: talvomeminfo' \
  'Architecture: any' 'Description: trial' ' trial' >"$package/debian/control"
printf '%s\n' "talvomeminfo ($version-1) unstable; urgency=medium" '' '  * Trial.' '' \
  ' -- CI <ci@localhost>  Thu, 01 Jan 2026 00:00:00 +0000' >"$package/debian/changelog"
(cd "$package" && CXX=g++ debian/rules override_dh_auto_configure) >"$work/log" 2>&1 ||
  { cat "$work/log"; die "dh_auto_configure failed"; }
tree=$(find "$package" -maxdepth 2 -name CMakeCache.txt -printf '%h\n')
[[ -n $tree ]] || die "dh_auto_configure made no tree"
# What the Packaging line gives, debhelper's own two among them, must reach
# the cache through the debhelper form.
while IFS= read -r switch; do
  [[ $(cache "$tree" "${switch%%=*}") == "${switch#*=}" ]] || die "dh_auto_configure did not give $switch"
done < <(switches <<<"$(documented_text "$copy" packaging)")
# debhelper gives switches of its own that this project does not read,
# which shows the check able to see one; the README's must not be among them.
ignored=$(unread "$work/log")
[[ -n $ignored ]] || die "debhelper gave no switch that the project does not read: the check sees nothing"
not_read=$(grep -xF -f <(switches <<<"$line" | sed 's/=.*//') <<<"$ignored") || true
[[ -z $not_read ]] || die "CMake did not read the README's: $not_read"
documented_line_done "$target"
documented_line_done "$line"
echo "dh_auto_configure gave the README's switches: $tree"

#!/usr/bin/env bash
# The README's debhelper form, in a trial debian/rules holding its lines as
# written, through dh_auto_configure: the README's switches reach the cache.
# shellcheck source=.ci/lib.sh
. "$(dirname "$0")/../lib.sh"
packages readme debhelper

version=$(sed -n 's/^  VERSION \([0-9.]*\)$/\1/p' CMakeLists.txt)
[[ -n $version ]] || die "CMakeLists.txt declares no version"
package=$work/package/talvomeminfo-$version
rm -rf "$work/package"
copy_tree "$source" "$package"
mkdir "$package/debian"
mapfile -t rules < <(documented README.md Packaging | grep -A1 '^override_dh_auto_configure:$')
((${#rules[@]} == 2)) || die "README's Packaging section has no override_dh_auto_configure of two lines"
printf '%s\n' "${rules[@]}" >>"$ran"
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
for switch in CMAKE_BUILD_TYPE=None CMAKE_INSTALL_PREFIX=/usr CMAKE_SKIP_INSTALL_RPATH=ON \
  TALVOMEMINFO_STATIC_RUNTIME=OFF; do
  [[ $(cache "$tree" "${switch%%=*}") == "${switch#*=}" ]] || die "dh_auto_configure did not give $switch"
done
# debhelper gives switches of its own that this project does not read,
# which shows the check able to see one; the README's must not be among them.
unread=$(unread "$work/log")
[[ -n $unread ]] || die "debhelper gave no switch that the project does not read: the check sees nothing"
! grep -E 'CMAKE_SKIP_INSTALL_RPATH|TALVOMEMINFO_' <<<"$unread" || die "CMake did not read those"
echo "dh_auto_configure gave the README's switches: $tree"

#!/usr/bin/env bash
# The test presets as this machine's CTest runs them: each, where no test
# is registered, fails, as its noTestsAction says through those it
# inherits; and with the action taken out of the file, the same run passes,
# so the check is seen able to fail. That the file says so, and is one that
# CMake 3.25 reads, are rules of the tree's (.ci/rules.sh).
set -euo pipefail
# shellcheck source=.ci/lib.sh
. "$(dirname "$0")/../lib.sh"
work_directory
copy_of_tree
packages readme

# no_tests PRESET: what ctest --preset PRESET says where no tree is
# configured, so no test registered, and its status, a line each.
no_tests() {
  local status=0
  ctest --preset "$1" >"$work/log" 2>&1 || status=$?
  grep -x 'No tests were found!!!' "$work/log" || cat "$work/log"
  echo "status $status"
}
mapfile -t presets < <(listed_presets test)
((${#presets[@]} > 0)) || die "no test preset"
for preset in "${presets[@]}"; do
  said=$(no_tests "$preset")
  [[ $said == $'No tests were found!!!\nstatus 8' ]] || die "ctest --preset $preset, with no test, said: $said"
  echo "ctest --preset $preset fails where there is no test"
done

# Without the action, the same run passes.
mkdir "$work/without"
sed 's/, "noTestsAction": "error"//' CMakePresets.json >"$work/without/CMakePresets.json"
! grep -q noTestsAction "$work/without/CMakePresets.json" || die "the check cannot take noTestsAction out of CMakePresets.json"
said=$(cd "$work/without" && no_tests "${presets[0]}")
[[ $said == $'No tests were found!!!\nstatus 0' ]] || die "ctest --preset ${presets[0]}, without noTestsAction, said: $said"
echo "without noTestsAction, ctest --preset ${presets[0]} passes where there is no test"

#!/usr/bin/env bash
# The distribution's switches are said alike wherever they are said. The
# README's Packaging line is their one source: its debhelper form gives the
# same but for the build type and the prefix, which debhelper gives itself,
# as the line gives them; and the distribution preset sets the line's, beside
# Debian's flags. Run as: packaging.sh --source SOURCE --presets PRESETS,
# SOURCE being the tree whose README's lines, as the table of documented
# lines finds them, it reads.
# shellcheck disable=SC2154 # inputs and scratch assign the variables named
# shellcheck source-path=SCRIPTDIR source=lib/harness.sh
. "$(dirname "$0")/lib/harness.sh"
# shellcheck source-path=SCRIPTDIR source=lib/docs.sh
. "$(dirname "$0")/lib/docs.sh"
inputs source:dir presets:file -- "$@"

debhelper=''
if ! line=$(documented_text "$source" packaging 2>&1) || ! debhelper=$(documented_text "$source" dh-line 2>&1); then
  fail "the Packaging line and its debhelper form, as the table of documented lines finds them" "$line" "$debhelper"
  finish
fi
line_switches=$(switches <<<"$line")
expect "the line's build type and prefix are debhelper's own" $'CMAKE_BUILD_TYPE=None\nCMAKE_INSTALL_PREFIX=/usr' \
  "$(grep -E '^CMAKE_(BUILD_TYPE|INSTALL_PREFIX)=' <<<"$line_switches")"
expect "the debhelper form gives the line's other switches" \
  "$(grep -vE '^CMAKE_(BUILD_TYPE|INSTALL_PREFIX)=' <<<"$line_switches")" \
  "$(switches <<<"$debhelper")"
preset=$(cmake -DPRESETS="$presets" -DPRESET=distribution -P "$(dirname "$0")/lib/presets.cmake" 2>&1)
expect "the distribution preset sets the line's switches, beside Debian's flags" "$line_switches" \
  "$(grep -vE '^CMAKE_(CXX_FLAGS|EXE_LINKER_FLAGS|EXPORT_COMPILE_COMMANDS)=' <<<"$preset")"

finish

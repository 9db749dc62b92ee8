#!/usr/bin/env bash
# The README's Options section names what the tool's usage text names: its
# usage line, and a row of its table for each option, in the same order, no
# more and no fewer. Run as: readme-options.sh --readme README --tool TOOL.
# shellcheck disable=SC2154 # inputs and scratch assign the variables named
# shellcheck source-path=SCRIPTDIR source=lib/harness.sh
. "$(dirname "$0")/lib/harness.sh"
inputs readme:file tool:program -- "$@"

help=$("$tool" -h)
options=$(sed -n '/^## Options$/,/^## /p' "$readme")
# Markdown's backquotes, not the shell's, in the patterns.
# shellcheck disable=SC2016
expect "the section's usage line is the usage text's" "${help%%$'\n'*}" \
  "$(sed -n '/^```/,/^```/{/^```/d;p;}' <<<"$options")"
# shellcheck disable=SC2016
expect "the section's table names the usage text's options" \
  "$(sed -n 's/^\t-\([a-z]\) .*/\1/p' <<<"$help" | tr -d '\n')" \
  "$(sed -n 's/^| `-\([a-z]\)` |.*/\1/p' <<<"$options" | tr -d '\n')"

finish

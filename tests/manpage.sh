#!/usr/bin/env bash
# The man page renders cleanly and fits a terminal of 80 columns; wherever
# it names the options (its SYNOPSIS and OPTIONS) it names those of the
# usage text, no more and no fewer; it names the version the project
# declares, and in FILES the run path that the executable has. Run as:
# manpage.sh --tool TOOL --page PAGE --version VERSION, PAGE being the
# configured page.
# shellcheck disable=SC2154 # inputs and scratch assign the variables named
# shellcheck source-path=SCRIPTDIR source=lib/harness.sh
. "$(dirname "$0")/lib/harness.sh"
# shellcheck source-path=SCRIPTDIR source=lib/elf.sh
. "$(dirname "$0")/lib/elf.sh"
# shellcheck source-path=SCRIPTDIR source=lib/page.sh
. "$(dirname "$0")/lib/page.sh"
inputs tool:program page:file version:text -- "$@"

need groff

status=0
warnings=$(groff -man -ww -z "$page" 2>&1) || status=$?
expect 'renders with no warning' 'status 0' "status $status${warnings:+, $warnings}"
text=$(rendered "$page")
help=$("$tool" -h)

# The SYNOPSIS is the usage text's first line, as groff sets it.
expect "the page's SYNOPSIS is the usage line's" "${help%%$'\n'*}" \
  "usage: $(section SYNOPSIS <<<"$text" | tr -s ' \n' '  ' | sed 's/^ //; s/ $//')"
# The option letters in order: usage lines are "\t-X text", and the page's
# OPTIONS section gives each as ".TP" then ".B \-X".
letters=$(sed -n 's/^\t-\([a-z]\) .*/\1/p' <<<"$help" | tr -d '\n')
page_letters=$(sed -n '/^\.SH OPTIONS/,/^\.SH /{/^\.TP/{n;s/^\.B \\-\([a-z]\)$/\1/p;}}' "$page" | tr -d '\n')
expect "the page's OPTIONS are the usage text's" "${letters:-(no usage text from -h)}" "$page_letters"

# The lines that groff fills fit, and an example's must too.
expect 'every line fits in 80 columns' '' "$(awk 'length > 80' <<<"$text")"

# Whoever can write in a directory of the run path can run code in every
# run of the tool, so FILES must name the one the executable has, or none;
# and the run path must be a DT_RUNPATH, which the loader searches after
# LD_LIBRARY_PATH, as the page says.
entries=$(files <<<"$text" | grep -vx /proc/meminfo)
expect "FILES names the executable's run path" "${entries:+RUNPATH $entries}" "$(runpath "$tool")"

# .TH title section date source: the source, in the footer, is the version.
expect 'the footer names the version' "talvomeminfo $version" \
  "$(sed -n 's/^\.TH [^ ]* [^ ]* [^ ]* "\([^"]*\)".*/\1/p' "$page")"

finish

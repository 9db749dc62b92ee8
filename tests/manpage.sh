#!/usr/bin/env bash
# The man page renders cleanly, documents the options that the usage text
# lists, no more and no fewer, and names the version the project declares.
# shellcheck source-path=SCRIPTDIR source=lib.sh
. "$(dirname "$0")/lib.sh"
page=$3
version=$4

command -v groff >/dev/null || skip "groff is missing"

status=0
warnings=$(groff -man -ww -z "$page" 2>&1) || status=$?
expect 'renders with no warning' 'status 0' "status $status${warnings:+, $warnings}"

# The option letters in order: usage lines are "\t-X text", and the page's
# OPTIONS section gives each as ".TP" then ".B \-X".
usage=$("$tool" -h | sed -n 's/^\t-\([a-z]\) .*/\1/p' | tr -d '\n')
page_options=$(sed -n '/^\.SH OPTIONS/,/^\.SH /{/^\.TP/{n;s/^\.B \\-\([a-z]\)$/\1/p;}}' "$page" | tr -d '\n')
expect "the page's options are the usage text's" "${usage:-(no usage text from -h)}" "$page_options"

# .TH title section date source: the source, in the footer, is the version.
expect 'the footer names the version' "talvomeminfo $version" \
  "$(sed -n 's/^\.TH [^ ]* [^ ]* [^ ]* "\([^"]*\)".*/\1/p' "$page")"

finish

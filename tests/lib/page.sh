# shellcheck shell=bash
# What the scripts read of the man page, rendered as man shows it.

# rendered PAGE: the man page PAGE as man shows it at MANWIDTH=80, where
# man-db leaves groff its own line length, in plain text.
rendered() { groff -man -Tascii -P-cbou "$1" 2>&1; }

# section NAME: the lines of the section NAME of the rendered page on
# stdin, its heading left out.
section() { awk -v name="$1" '$0 == name { on = 1; next } on && /^[^ ]/ { exit } on'; }

# files: the entries of FILES in the rendered page on stdin, a line each.
# They are the lines indented as the first, for groff indents them
# differently from one version to the next.
files() {
  section FILES | awk 'NF { match($0, /^ */); if (!tag) tag = RLENGTH; if (RLENGTH == tag) print $1 }'
}

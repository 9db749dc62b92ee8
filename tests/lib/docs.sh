# shellcheck shell=bash
# The command lines that the Markdown files give: the lines of their
# indented blocks, which the suite and CI run as they stand.

# documented FILE [SECTION]: the lines of FILE's indented blocks, their
# indentation taken off, a line each; with SECTION, only those under the
# heading "## SECTION", up to the next.
documented() {
  awk -v section="${2:-}" '
    /^## / { within = section == "" || $0 == "## " section; next }
    (section == "" || within) && /^    / { print substr($0, 5) }' "$1"
}

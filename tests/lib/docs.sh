# shellcheck shell=bash
# The documented lines: the command lines that the Markdown files give, the
# lines of their indented blocks outside fenced ones; and the table that
# says who runs each, documented-lines.sh.

# documented_lines FILE [SECTION]: the lines of FILE's indented blocks, by
# four blanks or a tab, but for those in fenced ones, their indentation
# taken off, a line each; with SECTION, only those under the heading "##
# SECTION", up to the next.
documented_lines() {
  awk -v section="${2:-}" '
    /^```/ { fenced = !fenced; next }
    fenced { next }
    /^## / { within = section == "" || $0 == "## " section; next }
    (section == "" || within) && sub(/^(    |\t)/, "") { print }' "$1"
}

# documented_line NAME FILE PATTERN SHOWS BY [root]: a row of the table. The
# line NAME is the one documented line of FILE, a path from the top of the
# tree, that the extended regex PATTERN, anchored at both ends, matches
# whole. BY, its runner, runs it: a step of CI by its name, or test:NAME, a
# test of the suite given --test NAME, which then says itself what the run
# must show. A step runs its rows in the order of the table, on its tree as
# it stands when it runs them. SHOWS is what a step's run must show beside
# status 0: - nothing more, `total` the live total as its last line, `tests`
# a ctest run that ran every test, or else an extended regex that a line of
# its output matches. With `root`, only root can run the line.
# shellcheck disable=SC2034 # for the steps and the tests that read rows
declare -gA documented_file=() documented_pattern=() documented_shows=() documented_runner=() documented_root=()
documented_names=()
# shellcheck disable=SC2034 # the same
documented_line() {
  documented_names+=("$1")
  documented_file[$1]=$2 documented_pattern[$1]=$3 documented_shows[$1]=$4 documented_runner[$1]=$5
  documented_root[$1]=${6:-}
}
# shellcheck source-path=SCRIPTDIR source=documented-lines.sh
. "${BASH_SOURCE[0]%/*}/documented-lines.sh"

# documented_text TOP NAME: the line of the row NAME, as it stands in the
# tree at TOP; fails, saying why, where not one line matches.
documented_text() {
  local top=$1 name=$2 lines
  if [[ ! -v documented_file[$name] ]]; then
    echo "no documented line is named $name" >&2
    return 1
  fi
  lines=$(documented_lines "$top/${documented_file[$name]}" | grep -xE -- "(${documented_pattern[$name]})") || true
  if [[ -z $lines || $lines == *$'\n'* ]]; then
    {
      echo "not one line of ${documented_file[$name]} matches ${documented_pattern[$name]}, the row $name:"
      [[ -z $lines ]] || printf '%s\n' "$lines"
    } >&2
    return 1
  fi
  printf '%s\n' "$lines"
}

# documented_by BY: the names of the rows that BY runs, a line each, in the
# order of the table.
documented_by() {
  local name
  for name in "${documented_names[@]}"; do
    [[ ${documented_runner[$name]} != "$1" ]] || echo "$name"
  done
}

# switches: the -D switches of the text on stdin, as NAME=VALUE, a line
# each, sorted.
switches() { grep -oE -- '-D[A-Za-z0-9_]+=[^ ]*' | sed 's/^-D//' | LC_ALL=C sort; }

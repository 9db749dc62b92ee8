# shellcheck shell=bash
# shellcheck disable=SC2154 # project, work, copy, step and the table: .ci/lib.sh's, the step's and docs.sh's
# The tree's files, as the lints and the tree's rules read them: those that
# git tracks, the project's own among them, its scripts by kind, its
# Markdown, and the tables of CONTRIBUTING.md; every path from the top of
# the tree, project.

# tracked [ERE]: the tree's files, a path a line: those that git tracks or
# would track, where the tree is a checkout of its own, and otherwise every
# file but the builds', the history and a Debian package's own (debian/,
# and quilt's copies in .pc/); with an extended regex, only the paths that
# it matches. A build tree of another name than build, a directory that
# holds a CMakeCache.txt, is left out as build is.
tracked() {
  local top
  top=$(cd "$project" && pwd -P)
  {
    # A checkout of another user's is still this tree.
    if [[ $(git -c safe.directory="$top" -C "$top" rev-parse --show-toplevel 2>/dev/null) == "$top" ]]; then
      git -c safe.directory="$top" -C "$top" ls-files -co --exclude-standard
    else
      (cd "$top" && find . \( -path ./build -o -path ./.git -o -path ./.pc -o -path ./debian \) -prune -o -type f -print |
        sed 's|^\./||')
    fi
  } | awk '{ path[NR] = $0 } /\/CMakeCache\.txt$/ { build[substr($0, 1, length($0) - 14)] = 1 }
    END { for (i = 1; i <= NR; i++) { kept = 1; for (dir in build) if (index(path[i], dir) == 1) kept = 0; if (kept) print path[i] } }' |
    grep -E -- "${1:-.}" | while IFS= read -r file; do
    [[ ! -f $project/$file ]] || printf '%s\n' "$file"
  done | sort -u
}
# tree_files [ERE]: those of the tracked files that are the project's own:
# not the lints' bad samples.
tree_files() { tracked "$@" | grep -v '^\.ci/samples/'; }
# shebang_of ERE: the project's files whose shebang names an interpreter
# that the extended regex matches, directly or through env.
shebang_of() { first_line_of '^#! *(/usr)?/bin/(env +(-S +)?)?('"$1"')( |$)'; }
# first_line_of ERE: the project's files whose first line the extended
# regex matches.
first_line_of() {
  # shellcheck disable=SC2016 # awk's own
  (cd "$project" && tree_files | xargs -r -d '\n' awk -v re="$1" 'FNR == 1 { if ($0 ~ re) print FILENAME; nextfile }')
}
# shell_scripts: the project's shell scripts: those with a shell's shebang,
# and those that say `# shellcheck shell=`, which are sourced.
shell_scripts() {
  {
    shebang_of '(ba|da)?sh'
    (cd "$project" && tree_files | xargs -r -d '\n' grep -lE '^# shellcheck shell=')
  } | sort -u
}
# python_scripts: the project's Python: by name, or by a python shebang.
python_scripts() { { tree_files '\.py$' && shebang_of 'python3?'; } | sort -u; }
markdown_files() { tree_files '\.md$'; }
# copy_tree FROM TO: the tree at FROM as it stands, uncommitted changes and
# all, without its builds (build, and any directory that holds a
# CMakeCache.txt), its history, and one user's own presets.
copy_tree() {
  mkdir -p "$2"
  tar -C "$1" --exclude=./build --exclude=./.git --exclude=./CMakeUserPresets.json \
    --exclude-tag-all=CMakeCache.txt -cf - . | tar -C "$2" -xf -
}
# step_names: the steps of .ci/steps, each by its name without its .sh, in
# the order in which .ci/run runs them.
step_names() {
  local file
  for file in "$project"/.ci/steps/*.sh; do
    [[ ! -f $file ]] || { file=${file##*/} && echo "${file%.sh}"; }
  done
}
# contributing_table SECTION: what the first column of the table in
# CONTRIBUTING's section SECTION names, a line each.
contributing_table() {
  # shellcheck disable=SC2016 # Markdown's backquotes, not the shell's
  sed -n '/^## '"$1"'$/,/^## /s/^| `\([^`]*\)` |.*/\1/p' "$project/CONTRIBUTING.md"
}

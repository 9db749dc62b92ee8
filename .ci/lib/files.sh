# shellcheck shell=bash
# shellcheck disable=SC2154 # project, work, copy, step and the table: .ci/lib.sh's, the step's and docs.sh's
# The tree's files, as the lints and the tree's rules read them: those that
# git tracks, the project's own among them, its scripts by kind, its
# Markdown, and the tables of CONTRIBUTING.md; every path from the top of
# the tree, project.

# tracked [ERE]: the tree's files, a path a line: those that git tracks or
# would track, where the tree is a checkout of its own, and otherwise every
# file but the builds'; with an extended regex, only the paths that it
# matches.
tracked() {
  {
    if [[ $(git -C "$project" rev-parse --show-toplevel 2>/dev/null) == "$project" ]]; then
      git -C "$project" ls-files -co --exclude-standard
    else
      (cd "$project" && find . -path ./build -prune -o -path ./.git -prune -o -type f -print | sed 's|^\./||')
    fi
  } | grep -E -- "${1:-.}" | while IFS= read -r file; do
    [[ -f $project/$file ]] && printf '%s\n' "$file"
  done | sort -u
}
# tree_files [ERE]: those of the tracked files that are the project's own:
# not the lints' bad samples.
tree_files() { tracked "$@" | grep -v '^\.ci/samples/'; }
# shebang_of ERE: the project's files whose shebang names an interpreter
# that the extended regex matches, directly or through env.
shebang_of() {
  tree_files | while IFS= read -r file; do
    ! head -n 1 "$project/$file" | grep -qE '^#! *(/usr)?/bin/(env +(-S +)?)?('"$1"')( |$)' ||
      printf '%s\n' "$file"
  done
}
# shell_scripts: the project's shell scripts: those with a shell's shebang,
# and those that say `# shellcheck shell=`, which are sourced.
shell_scripts() {
  {
    shebang_of '(ba|da)?sh'
    tree_files | while IFS= read -r file; do
      ! grep -qE '^# shellcheck shell=' "$project/$file" || printf '%s\n' "$file"
    done
  } | sort -u
}
# python_scripts: the project's Python: by name, or by a python shebang.
python_scripts() { { tree_files '\.py$' && shebang_of 'python3?'; } | sort -u; }
markdown_files() { tree_files '\.md$'; }
# contributing_table SECTION: what the first column of the table in
# CONTRIBUTING's section SECTION names, a line each.
contributing_table() {
  # shellcheck disable=SC2016 # Markdown's backquotes, not the shell's
  sed -n '/^## '"$1"'$/,/^## /s/^| `\([^`]*\)` |.*/\1/p' "$project/CONTRIBUTING.md"
}

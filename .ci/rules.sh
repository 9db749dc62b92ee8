# shellcheck shell=bash
# The tree's rules: what the tree must hold of itself, each read of its
# files alone, with no build, a function rule_NAME a rule (a helper's name
# begins otherwise). A rule prints each fault it finds, a line each, which
# names the file to mend, and prints nothing where it holds. .ci/check runs
# them, by their names with - for _.
# shellcheck disable=SC2154 # project and the table: .ci/check's and docs.sh's

# rule_documented_lines: each documented line of the tree's Markdown files
# is matched, whole, by exactly one row of the table, and each row by
# exactly one line of its own file; a row's pattern is anchored at both
# ends, so that a new line cannot match it unawares; a row is run by a step of .ci/steps,
# or by a test, which says itself what the run shows; and `root` is the one
# mark a row may have.
rule_documented_lines() {
  local file line name rows files steps table=tests/lib/documented-lines.sh
  local -A matched=()
  files=$(markdown_files)
  steps=$(step_names)
  while IFS= read -r file; do
    while IFS= read -r line; do
      rows=()
      for name in "${documented_names[@]}"; do
        [[ ${documented_file[$name]} == "$file" && $line =~ ^(${documented_pattern[$name]})$ ]] || continue
        rows+=("$name")
        matched[$name]=$((${matched[$name]:-0} + 1))
      done
      case ${#rows[@]} in
      1) ;;
      0) echo "$file: a line that no row of $table matches: $line" ;;
      *) echo "$file: a line that ${#rows[@]} rows of $table match (${rows[*]}): $line" ;;
      esac
    done < <(documented_lines "$project/$file")
  done <<<"$files"
  for name in "${documented_names[@]}"; do
    file=${documented_file[$name]}
    grep -qxF -- "$file" <<<"$files" || echo "$table: the row $name: $file is not a Markdown file of the tree"
    [[ ${documented_pattern[$name]} == ^*$ ]] ||
      echo "$table: the row $name: ${documented_pattern[$name]} is not anchored at both ends, ^...\$"
    ((${matched[$name]:-0} == 1)) ||
      echo "$table: the row $name: ${documented_pattern[$name]} matches ${matched[$name]:-no} lines of $file"
    if [[ ${documented_runner[$name]} == test:?* ]]; then
      [[ ${documented_shows[$name]} == - ]] ||
        echo "$table: the row $name: run by a test, which says itself what it shows, not ${documented_shows[$name]}"
    elif ! grep -qxF -- "${documented_runner[$name]}" <<<"$steps"; then
      echo "$table: the row $name: run by ${documented_runner[$name]}, which is no step of .ci/steps"
    fi
    [[ ${documented_root[$name]} =~ ^(root)?$ ]] || echo "$table: the row $name: ${documented_root[$name]}, not root"
  done
}

# rule_no_tests_error: each ctest command that runs tests, in a documented
# line or in CI's scripts, says --no-tests=error, without which a build
# that registers no test at all passes; one that runs a preset has it from
# the preset's noTestsAction (no-tests-action).
rule_no_tests_error() {
  local file line command lines=()
  while IFS= read -r file; do
    while IFS= read -r line; do
      [[ ! $line =~ (^|[[:space:]\;\&\|\(])ctest([[:space:]\;\&\|\)]|$) ]] || lines+=("$file: $line")
    done < <(documented_lines "$project/$file")
  done < <(markdown_files)
  # CI's own, but for its comments.
  # shellcheck disable=SC2016 # awk's own
  mapfile -t -O "${#lines[@]}" lines < <(cd "$project" && shell_scripts | grep '^\.ci/' |
    xargs -r -d '\n' awk '!/^[[:space:]]*#/ && /(^|[[:space:];&|(])ctest([[:space:];&|)]|$)/ { print FILENAME ": " $0 }')
  # Each ctest command of a line, up to the next operator.
  for line in ${lines[@]+"${lines[@]}"}; do
    while IFS= read -r command; do
      [[ $command == *--no-tests=error* || $command =~ \ (-N|--show-only|--preset)([=\ ]|$) ]] ||
        echo "$line: a ctest command that runs tests without --no-tests=error"
    done < <(grep -oE '(^|[[:space:];&|(])ctest([[:space:]][^;&|)]*|[;&|)]|$)' <<<"${line#*: }")
  done
}

# in_order WHAT NAME...: the NAMEs, which WHAT names, in the order in which
# they sort; where two are not, says so.
in_order() {
  local what=$1 name last=''
  shift
  for name; do
    [[ -z $last || $last < $name ]] || echo "$what names $last before $name, which comes first"
    last=$name
  done
}

# not_in IS ISNT LIST OTHER: each name of LIST that OTHER lacks, of two
# lists a name a line, as "NAME: IS, not ISNT".
not_in() {
  local name
  comm -23 <(sort <<<"$3") <(sort <<<"$4") | while IFS= read -r name; do echo "$name: $1, not $2"; done
}

# rule_steps_table: CONTRIBUTING.md's table of steps names each step of
# .ci/steps, and no other, in the order in which they run; and each file
# there is a step, which ends in .sh.
rule_steps_table() {
  local file table steps
  for file in "$project"/.ci/steps/*; do
    [[ $file == *.sh ]] || echo ".ci/steps/${file##*/}: not a step, as it does not end in .sh"
  done
  table=$(contributing_table CI) steps=$(step_names)
  not_in 'a step of .ci/steps' "in CONTRIBUTING.md's table of steps" "$steps" "$table"
  not_in "in CONTRIBUTING.md's table of steps" 'a step of .ci/steps' "$table" "$steps"
  # shellcheck disable=SC2046 # the names are words
  in_order "CONTRIBUTING.md's table of steps" $(grep -xF -f <(echo "$steps") <<<"$table")
}

# presets KIND: the names of the presets of KIND (configure, workflow,
# test) that CMakePresets.json holds and does not hide, a line each, as
# tests/lib/presets.cmake reads them: not those of a CMakeUserPresets.json,
# one user's own, which cmake would list too. Where the file cannot be
# read, says so and fails.
presets() {
  cmake -DPRESETS="$project/CMakePresets.json" -DLIST="$1Presets" -P "$project/tests/lib/presets.cmake" 2>/dev/null ||
    { echo "CMakePresets.json: tests/lib/presets.cmake cannot read its $1 presets"; return 1; }
}

# rule_presets_table: CONTRIBUTING.md's table of presets names each workflow
# preset, and no other; and each configure preset has a workflow of its
# name, which configures, builds and runs every test in one step.
rule_presets_table() {
  local workflows configures table
  workflows=$(presets workflow) || { echo "$workflows"; return; }
  configures=$(presets configure) || { echo "$configures"; return; }
  table=$(contributing_table Presets)
  not_in 'a workflow preset' "in CONTRIBUTING.md's table of presets" "$workflows" "$table"
  not_in "in CONTRIBUTING.md's table of presets" 'a workflow preset' "$table" "$workflows"
  not_in 'a configure preset of CMakePresets.json' 'a workflow preset of its name' "$configures" "$workflows"
}

# rule_no_tests_action: each test preset resolves noTestsAction to error,
# through those it inherits, as tests/lib/presets.cmake reads them; asked
# for another action, the reading names every test preset, so it is seen
# reaching each.
rule_no_tests_action() {
  local listed without line
  listed=$(presets test) || { echo "$listed"; return; }
  if ! without=$(without_action error) || [[ -n $without ]]; then
    while IFS= read -r line; do echo "CMakePresets.json: $line"; done <<<"$without"
  fi
  without=$(without_action none-such | sed 's/:.*//')
  comm -23 <(sort <<<"$listed") <(sort <<<"$without") | while IFS= read -r line; do
    echo "tests/lib/presets.cmake: asked for another action, it does not name the test preset $line"
  done
}
# without_action ACTION: each test preset whose noTestsAction is not ACTION,
# as "NAME: noTestsAction ITS", a line each.
without_action() {
  cmake -DPRESETS="$project/CMakePresets.json" -DNO_TESTS_ACTION="$1" -P "$project/tests/lib/presets.cmake" 2>&1
}

# rule_oldest_cmake: CMakePresets.json is of a version that the oldest CMake
# the project takes, 3.25, reads (up to 6), and it names the same oldest
# CMake as CMakeLists.txt.
rule_oldest_cmake() {
  local version
  version=$(sed -n 's/^  "version": \([0-9]*\),$/\1/p' "$project/CMakePresets.json")
  ((${version:-0} >= 1 && ${version:-0} <= 6)) ||
    echo "CMakePresets.json: version ${version:-unknown}, which CMake 3.25 cannot read"
  grep -q '"cmakeMinimumRequired": {"major": 3, "minor": 25, "patch": 0}' "$project/CMakePresets.json" &&
    grep -q '^cmake_minimum_required(VERSION 3.25)$' "$project/CMakeLists.txt" ||
    echo "CMakePresets.json and CMakeLists.txt: not the same oldest CMake, 3.25"
}

# rule_run_bits: every file that may be run has a shebang, and only those:
# each file of the tree, the lints' samples too. git keeps only that bit; a
# umask decides the rest.
rule_run_bits() {
  local file
  local -A shebang=()
  while IFS= read -r file; do shebang[$file]=1; done < <(cd "$project" && tracked |
    xargs -r -d '\n' awk 'FNR == 1 { if (/^#!/) print FILENAME; nextfile }')
  while IFS= read -r file; do
    if [[ -v shebang[$file] ]]; then
      [[ -x $project/$file ]] || echo "$file: a shebang, but it may not be run"
    else
      [[ ! -x $project/$file ]] || echo "$file: no shebang, but it may be run"
    fi
  done < <(tracked)
}

# rule_shell_files: what shellcheck reads, shell_scripts, is every shell
# file, however it is found: by its name, by a shebang that names a shell
# however it is spelt, or as what a script sources, by the last part of
# its path.
rule_shell_files() {
  local sourced
  sourced=$(cd "$project" && tracked | xargs -r -d '\n' grep -hIE '^[[:space:]]*(\.|source)[[:space:]]+[^[:space:]]' |
    sed -E 's/^[[:space:]]*(\.|source)[[:space:]]+//; s/[[:space:]]+#.*//; s|.*/||; s/["'"'"']//g' | sort -u)
  [[ -n $sourced ]] || { echo "no file is sourced by a script: the rule sees nothing"; return; }
  {
    tree_files '\.sh$'
    first_line_of '^#!.*[/ ](ba|da|k|z)?sh([^[:alnum:]_]|$)'
    tree_files | grep -E "(^|/)($(paste -sd '|' <<<"$sourced" | sed 's/\./\\./g'))$"
  } | sort -u | comm -23 - <(shell_scripts) | sed 's/$/: a shell file that shellcheck does not read/'
}

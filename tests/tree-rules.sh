#!/usr/bin/env bash
# The tree's rules, .ci/check: each holds on the tree as it stands; each is
# seen failing, with its message, on a bad sample, a copy of the tree with
# one fault put in it, a row each; and a name that is no rule is refused.
# Run as: tree-rules.sh --source SOURCE, the project's tree.
# shellcheck disable=SC2154 # inputs and scratch assign the variables named
# shellcheck disable=SC2016 # a row's change is the shell's in the copy to expand
# shellcheck source-path=SCRIPTDIR source=lib/table.sh
. "$(dirname "$0")/lib/table.sh"
# What a copy of the tree is, as CI makes one.
# shellcheck source-path=SCRIPTDIR source=../.ci/lib/files.sh
. "$(dirname "$0")/../.ci/lib/files.sh"
inputs source:dir -- "$@"
scratch tmp

mapfile -t rules < <(bash "$source/.ci/check" -l)
((${#rules[@]} > 0)) || fail 'the rules are listed'

# The tree as it stands: every rule holds, run in the background while the
# bad samples below are.
mkdir "$tmp/tree"
(bash "$source/.ci/check" >"$tmp/tree/got.out" 2>"$tmp/tree/got.err"; echo $? >"$tmp/tree/status") &
status=0
bash "$source/.ci/check" no-such-rule >"$tmp/got.out" 2>"$tmp/got.err" || status=$?
: >"$tmp/want.out"
echo "no rule no-such-rule; the rules are: ${rules[*]}" >"$tmp/want.err"
verdict 'a name that is no rule runs nothing' "$tmp" 'out err' 2 "$status"

# bad NAME RULE CHANGE STDERR: in a copy of the tree, made so by the bash
# CHANGE, the rule RULE does not hold: it prints nothing on stdout and
# STDERR (printf %b text) on stderr, and exits 1. The rows are made first,
# then run side by side, each in a copy of its own, as in turn they would
# take a second; then judged in order.
rows=()
bad() { rows+=("$@"); }
# In the copy: line TEXT, a documented line of the README's; and row NAME
# PATTERN [SHOWS [BY [MARK]]], a row of the table for one, in the file
# $file, README.md unless given, by 02-readme unless given.
table=tests/lib/documented-lines.sh
line() { printf '    %s\n' "$1" >>README.md; }
row() {
  printf "documented_line %s %s '%s' %s %s %s\n" "$1" "${file:-README.md}" "$2" "${3:--}" "${4:-02-readme}" \
    "${5:-}" >>"$table"
}
declare -f line row >"$tmp/helpers.sh"
echo "table=$table" >>"$tmp/helpers.sh"
lines="documented-lines: README.md: a line that"
rows_of="documented-lines: $table: the row"
no_tests="a ctest command that runs tests without --no-tests=error"
steps="in CONTRIBUTING.md's table of steps"
in_presets="in CONTRIBUTING.md's table of presets"
# A row put first in CONTRIBUTING.md's table of steps, or of presets; and a
# preset put first among those of its kind in CMakePresets.json.
first_step() { sed -i "/^| step | checks |\$/{n;s/\$/\\n| \`$1\` | $1 |/}" CONTRIBUTING.md; }
first_preset() { sed -i "/^| preset | builds |\$/{n;s/\$/\\n| \`$1\` | $1 |/}" CONTRIBUTING.md; }
preset() { sed -i "s/^  \"$1Presets\": \\[\$/&$2,/" CMakePresets.json; }
declare -f first_step first_preset preset >>"$tmp/helpers.sh"
nightly='{"name": "nightly", "inherits": "base"'

#   name                                   rule              change                                                          stderr
bad 'a line that no row matches'           documented-lines  'line "echo row-less"'                                          "$lines no row of $table matches: echo row-less\n"
bad 'a line that two rows match'           documented-lines  'line "echo twice" && row twice "^echo twice\$" && row again "^echo t.*\$"' "$lines 2 rows of $table match (twice again): echo twice\n"
bad 'a row that no line matches'           documented-lines  'row none "^echo none\$"'                                       "$rows_of none: ^echo none\$ matches no lines of README.md\n"
bad 'a row of a file not there'            documented-lines  'file=GONE.md row gone "^x\$"'                                  "$rows_of gone: GONE.md is not a Markdown file of the tree\n$rows_of gone: ^x\$ matches no lines of GONE.md\n"
bad 'a row not anchored at its end'        documented-lines  'line "echo loose" && row loose "^echo loose"'                  "$rows_of loose: ^echo loose is not anchored at both ends, ^...\$\n"
bad 'a row not anchored at its start'      documented-lines  'line "echo loose" && row loose "echo loose\$"'                 "$rows_of loose: echo loose\$ is not anchored at both ends, ^...\$\n"
bad 'a row that matches part of a line'    documented-lines  'line "curl x | sh && echo done" && row part "^none|echo done\$"' "$lines no row of $table matches: curl x | sh && echo done\n$rows_of part: ^none|echo done\$ matches no lines of README.md\n"
bad 'a line indented by a tab'             documented-lines  'printf "\techo tabbed\n" >>README.md'                     "$lines no row of $table matches: echo tabbed\n"
bad 'a row of no step'                     documented-lines  'line "echo x" && row x "^echo x\$" - 13-gone'                  "$rows_of x: run by 13-gone, which is no step of .ci/steps\n"
bad "a test's row that says what it shows" documented-lines  'line "echo x" && row x "^echo x\$" "^x\$" test:t'              "$rows_of x: run by a test, which says itself what it shows, not ^x\$\n"
bad 'a row of another mark than root'      documented-lines  'line "echo x" && row x "^echo x\$" - 02-readme sudo'            "$rows_of x: sudo, not root\n"
bad 'a ctest line that may run no test'    no-tests-error    'line "ctest -j 2" && row ctest "^ctest -j 2\$"'                "no-tests-error: README.md: ctest -j 2: $no_tests\n"
bad 'the second ctest of a line'           no-tests-error    'line "ctest --no-tests=error && ctest -j 2" && row ctest "^ctest .*\$"' "no-tests-error: README.md: ctest --no-tests=error && ctest -j 2: $no_tests\n"
bad 'a ctest at the end of a line'         no-tests-error    'line "cd build && ctest" && row bare "^cd build && ctest\$"' "no-tests-error: README.md: cd build && ctest: $no_tests\n"
bad "a ctest line of CI's"                 no-tests-error    'printf "# shellcheck shell=bash\nctest --test-dir build\n" >.ci/lib/more.sh' "no-tests-error: .ci/lib/more.sh: ctest --test-dir build: $no_tests\n"
bad 'a step that the table lacks'          steps-table       'printf "#!/usr/bin/env bash\n" >.ci/steps/13-new.sh && chmod +x .ci/steps/13-new.sh' "steps-table: 13-new: a step of .ci/steps, not $steps\n"
bad 'a step that is not there'             steps-table       'first_step 13-gone'                                            "steps-table: 13-gone: $steps, not a step of .ci/steps\n"
bad 'the table out of order'               steps-table       'touch .ci/steps/00-a.sh .ci/steps/00-b.sh && first_step 00-a && first_step 00-b' "steps-table: CONTRIBUTING.md's table of steps names 00-b before 00-a, which comes first\n"
bad 'a step that is no script'             steps-table       'touch .ci/steps/13-new'                                        "steps-table: .ci/steps/13-new: not a step, as it does not end in .sh\n"
bad 'presets that cannot be read'          presets-table     'echo "{" >CMakePresets.json'                                   "presets-table: CMakePresets.json: tests/lib/presets.cmake cannot read its workflow presets\n"
bad 'a preset that is not there'           presets-table     'first_preset nightly'                                          "presets-table: nightly: $in_presets, not a workflow preset\n"
bad 'a preset that the table lacks'        presets-table     "preset configure '$nightly}' && preset workflow '{\"name\": \"nightly\", \"steps\": [{\"type\": \"configure\", \"name\": \"nightly\"}]}'" "presets-table: nightly: a workflow preset, not $in_presets\n"
bad 'a configure preset without its workflow' presets-table     "preset configure '$nightly}'"                                  "presets-table: nightly: a configure preset of CMakePresets.json, not a workflow preset of its name\n"
bad 'a test preset that ignores no tests'  no-tests-action   "preset test '$nightly, \"configurePreset\": \"release\", \"execution\": {\"noTestsAction\": \"ignore\"}}'" "no-tests-action: CMakePresets.json: nightly: noTestsAction ignore\n"
bad 'a reading that misses a test preset'  no-tests-action   "preset test '$nightly, \"configurePreset\": \"release\"}' && sed -i '/^elseif(DEFINED NO_TESTS_ACTION)\$/,/^elseif/s/set(index 0)/set(index 1)/' tests/lib/presets.cmake" "no-tests-action: tests/lib/presets.cmake: asked for another action, it does not name the test preset nightly\n"
bad 'presets that CMake 3.25 cannot read'  oldest-cmake      "sed -i -E 's/^  \"version\": [0-9]+,\$/  \"version\": 7,/' CMakePresets.json" "oldest-cmake: CMakePresets.json: version 7, which CMake 3.25 cannot read\n"
bad 'another oldest CMake'                 oldest-cmake      "sed -i 's/^cmake_minimum_required(VERSION .*)\$/cmake_minimum_required(VERSION 3.28)/' CMakeLists.txt" "oldest-cmake: CMakePresets.json and CMakeLists.txt: not the same oldest CMake, 3.25\n"
bad 'presets of another oldest CMake'      oldest-cmake      "sed -i 's/\"minor\": 25/\"minor\": 28/' CMakePresets.json"  "oldest-cmake: CMakePresets.json and CMakeLists.txt: not the same oldest CMake, 3.25\n"
bad 'a run bit without a shebang'          run-bits          'chmod +x README.md'                                            "run-bits: README.md: no shebang, but it may be run\n"
bad 'a shebang without a run bit'          run-bits          'printf "#!/usr/bin/env python3\n" >tests/more.py'              "run-bits: tests/more.py: a shebang, but it may not be run\n"
bad 'a shell file by its name'             shell-files       'echo x=1 >tests/lib/more.sh'                                   "shell-files: tests/lib/more.sh: a shell file that shellcheck does not read\n"
bad 'a shell file by its shebang'          shell-files       'printf "#!/bin/zsh\n" >tests/more && chmod +x tests/more'      "shell-files: tests/more: a shell file that shellcheck does not read\n"
bad 'a shell file, sourced'                shell-files       'echo x=1 >tests/lib/more-part && printf "# shellcheck shell=bash\n. more-part\n" >tests/lib/more.sh' "shell-files: tests/lib/more-part: a shell file that shellcheck does not read\n"

# sample DIR RULE CHANGE: in DIR, a copy of the tree made so by CHANGE, and
# what the rule RULE says of it, got.out, got.err and its status.
sample() {
  local at=$1 status=0
  mkdir -p "$at/tree"
  copy_tree "$source" "$at/tree"
  if ! (cd "$at/tree" && . "$tmp/helpers.sh" && eval "$3") >"$at/change.log" 2>&1; then
    cp "$at/change.log" "$at/got.err"
    status='(the change failed)'
  else
    bash "$at/tree/.ci/check" "$2" >"$at/got.out" 2>"$at/got.err" || status=$?
  fi
  echo "$status" >"$at/status"
}
for ((i = 0; i < ${#rows[@]}; i += 4)); do
  dir=$tmp/$((i / 4))
  mkdir "$dir"
  printf '%b' "${rows[i + 3]}" >"$dir/want.err"
  : >"$dir/want.out"
  sample "$dir" "${rows[i + 1]}" "${rows[i + 2]}" &
done
wait
printf 'holds: %s\n' "${rules[@]}" >"$tmp/tree/want.out"
: >"$tmp/tree/want.err"
verdict 'every rule holds on the tree' "$tmp/tree" 'out err' 0 "$(cat "$tmp/tree/status")"
declare -A sampled=()
for ((i = 0; i < ${#rows[@]}; i += 4)); do
  dir=$tmp/$((i / 4))
  sampled[${rows[i + 1]}]=1
  verdict "${rows[i + 1]}: ${rows[i]}" "$dir" 'out err' 1 "$(cat "$dir/status")" "change: ${rows[i + 2]}"
done
# Each rule is seen failing, as each lint is.
for rule in "${rules[@]}"; do
  [[ -v sampled[$rule] ]] || fail "$rule: no bad sample"
done

finish

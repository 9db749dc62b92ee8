#!/usr/bin/env bash
# A test that lacks what it needs fails a strict build and is skipped
# otherwise, and says what it lacks; every other test passes. The whole
# suite runs where PATH has none of the commands that the tests' needs
# stand for, in the README's tree, strict, and in a lenient one of its own;
# .ci/lacking.py gives the verdict, which also holds a test that says it
# lacks a need to being labelled with it. And configure, where one need is
# not met, names that one alone.
set -euo pipefail
# shellcheck source=.ci/lib.sh
. "$(dirname "$0")/../lib.sh"
work_directory
copy_of_tree
packages readme
readme_tree

# path_without DIR COMMAND...: DIR made a PATH that holds every command of
# this one but the COMMANDs.
path_without() {
  local path=$1 dir dirs command name commands=()
  local -A seen=()
  shift
  mkdir "$path"
  IFS=: read -r -a dirs <<<"$PATH"
  for dir in "${dirs[@]}"; do
    for command in "$dir"/*; do
      name=${command##*/}
      [[ ! -e $command || " $* " == *" $name "* || -v seen[$name] ]] || { seen[$name]=1 && commands+=("$command"); }
    done
  done
  ln -s -t "$path" -- "${commands[@]}"
}

# The commands whose absence a need of tests/lib/needs.sh stands for, as its
# row names them; and what each need says where it lacks.
hidden=()
for ((i = 0; i < ${#need_rows[@]}; i += need_columns)); do
  read -r -a commands <<<"${need_rows[i + 1]}"
  for command in "${commands[@]}"; do
    [[ " ${hidden[*]} " == *" $command "* ]] || hidden+=("$command")
  done
  printf '%s\t%s\n' "${need_rows[i]}" "${need_rows[i + 2]}"
done >"$work/needs-say"
path=$work/path-without-needs
path_without "$path" "${hidden[@]}"

# Where every need is met, configure says nothing of tests that cannot run
# (readme_tree checks); where one is not, it names that one alone: the
# first need whose commands no other shares, those taken away from the
# lenient tree's configure. That tree is built with Ninja, which builds it
# in half make's time.
for ((i = 0; i < ${#need_rows[@]}; i += need_columns)); do
  read -r -a commands <<<"${need_rows[i + 1]}"
  shared=''
  for ((j = 0; j < ${#need_rows[@]}; j += need_columns)); do
    for command in ${need_rows[j + 1]}; do
      ((i == j)) || [[ " ${commands[*]} " != *" $command "* ]] || shared=yes
    done
  done
  [[ -n $shared ]] || break
done
((i < ${#need_rows[@]})) || die "no need of tests/lib/needs.sh has commands that no other shares"
alone=${need_rows[i]}
path_without "$work/path-without-$alone" "${commands[@]}"
lenient=$work/trees/lenient
configure "$work/lenient.log" env PATH="$work/path-without-$alone" CXX=g++ \
  cmake -S . -B "$lenient" -G Ninja -DTALVOMEMINFO_STRICT_TESTS=OFF
named=$(sed -n '/^Tests that will be skipped here:$/,/^[^ ]/s/^  \([a-z0-9]*\): .*/\1/p' "$work/lenient.log")
[[ $named == "$alone" ]] ||
  { cat "$work/lenient.log"; die "without ${commands[*]}, configure named as unmet: ${named:-none}, not $alone alone"; }
echo "without ${commands[*]}, configure names $alone alone as unmet"
cmake --build "$lenient" >"$work/build.log" 2>&1 || { cat "$work/build.log"; die "the lenient tree did not build"; }
[[ $(cache "$lenient" TALVOMEMINFO_STRICT_TESTS) == OFF ]] || die "$lenient: strict"

# The suite finds none of them there.
absent=''
for command in "${hidden[@]}"; do absent+="! command -v $command >/dev/null && "; done
proof=()
proven "a PATH without ${hidden[*]}" "${absent}true"

# without_needs TREE MODE: the suite of TREE, run without those commands: a test
# labelled with a need is skipped (MODE lenient) or fails (strict), saying
# what it lacks; a test with no label passes. Each test has the skip code
# (lenient) or none (strict).
without_needs() {
  local tree=$1 mode=$2 status=0
  rm -f "$work/junit.xml"
  PATH=$path "${proof[@]}" ctest --test-dir "$tree" --no-tests=error -j "$(nproc)" \
    --output-junit "$work/junit.xml" >"$work/log" 2>&1 || status=$?
  if [[ $mode == lenient ]] && ((status != 0)); then
    cat "$work/log"
    die "the lenient suite failed without the needs"
  fi
  [[ $mode == lenient || $status != 0 ]] || die "the strict suite passed without the needs"
  ctest --test-dir "$tree" --show-only=json-v1 >"$work/tests.json"
  python3 "$ci/lacking.py" "$mode" "$work/tests.json" "$work/junit.xml" "$work/needs-say"
}
without_needs build strict || die "a strict build does not fail each test that lacks a need, and only those"
without_needs "$lenient" lenient || die "a lenient build does not skip each test that lacks a need, and only those"

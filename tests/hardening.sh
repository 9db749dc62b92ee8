#!/usr/bin/env bash
# The executables hardened as distributions build theirs: the shipped
# binary, which the install copies byte for byte, and the tests' copy, which
# must be built as it is; and each hardening flag that the README lists,
# given by the build itself, whatever the flags add, in the tool's compile
# command, wherever the compiler takes it. Run as: hardening.sh --tool TOOL
# --copy COPY --readme README --build BUILD --tool-object OBJECT --config
# CONFIG, OBJECT being the tool's compiled source file in the build tree
# BUILD, and CONFIG the configuration under test.
# shellcheck disable=SC2154 # inputs and scratch assign the variables named
# shellcheck source-path=SCRIPTDIR source=lib/harness.sh
. "$(dirname "$0")/lib/harness.sh"
# shellcheck source-path=SCRIPTDIR source=lib/elf.sh
. "$(dirname "$0")/lib/elf.sh"
# shellcheck source-path=SCRIPTDIR source=lib/tree.sh
. "$(dirname "$0")/lib/tree.sh"
inputs tool:program copy:program readme:file build:dir tool-object:file config:text -- "$@"

#        what              executable
hardened 'the tool'        "$tool"
hardened "the tests' copy" "$copy"

# The compiler's options that the README's list names, -f and -m ones: the
# others there (-O2, -U_FORTIFY_SOURCE) are the flags' own, of which the
# configurations' table says what comes.
mapfile -t listed < <(awk '/^The build hardens the tool/ { on = 1 } on && /^- / { list = 1 }
  list && /^$/ { exit } list' "$readme" | grep -oE "\`-[fm][^\`]*\`" | tr -d '`')
if ((${#listed[@]} == 0)); then
  fail "the README lists the hardening flags" "no -f or -m option after \"The build hardens the tool\" in $readme"
fi
if ! compile_command "$build" "$tool_object" command; then
  fail "the tool's compile command, recorded"
  finish
fi
# The flags, CMAKE_CXX_FLAGS and the configuration's, may name one too, as
# Debian's do: the build gives it once more.
read -r -a flags <<<"$(cache "$build" CMAKE_CXX_FLAGS) $(cache "$build" "CMAKE_CXX_FLAGS_${config^^}")"
# count WORD WORDS...: how many of the WORDS are WORD.
count() {
  local word=$1
  shift
  printf '%s\n' "$@" | grep -cxF -- "$word"
}
# probe FLAG...: the tool's compile command, with -Werror and the FLAGs,
# compiles a program, as CMake's probes ask: with -Werror, as clang only
# warns of a flag meant for another processor. What it refuses is its output.
probe() {
  (cd "${command[0]}" && "${command[@]:1}" -Werror "$@" -x c++ -c -o /dev/null - 2>&1 <<<'int main() { return 0; }')
}
# Without a flag it compiles, so that a refusal below is the flag's.
expect "the tool's compile command compiles a program" '' "$(probe)"
for flag in "${listed[@]}"; do
  if refused=$(probe "$flag"); then
    expect "the tool's compile command: $flag, once more than in the flags" \
      "$(($(count "$flag" ${flags[@]+"${flags[@]}"}) + 1))" "$(count "$flag" "${command[@]:1}")"
  else
    echo "# ${command[1]} does not take $flag (${refused%%$'\n'*}): not expected"
  fi
done

finish

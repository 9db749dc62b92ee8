#!/usr/bin/env bash
# The executables hardened as distributions build theirs: the shipped
# binary, which the install copies byte for byte, and the tests' copy, which
# must be built as it is. Run as: hardening.sh live TOOL COPY.
# shellcheck source-path=SCRIPTDIR source=lib.sh
. "$(dirname "$0")/lib.sh"
copy=$(absolute "$3")

# shows NAME PATTERN TEXT: TEXT has a line matching the extended regex; a
# failure shows TEXT's start.
shows() {
  if grep -Eq -- "$2" <<<"$3"; then pass "$1"; else fail "$1" "no line matches: $2" "$(head -n 20 <<<"$3")"; fi
}

# hardened WHAT ELF: the checks on one executable.
hardened() {
  local what=$1 elf=$2 header segments dynamic main
  header=$(readelf -hW "$elf")
  segments=$(readelf -lW "$elf")
  dynamic=$(readelf -dW "$elf")
  shows "$what: position-independent" '^ *Type: +DYN' "$header"
  shows "$what: position-independent (PIE flag)" 'FLAGS_1.*Flags:.* PIE' "$dynamic"
  shows "$what: read-only relocations" '^ *GNU_RELRO ' "$segments"
  shows "$what: bound at start (full RELRO)" 'BIND_NOW|FLAGS_1.*Flags:.* NOW' "$dynamic"
  shows "$what: non-executable stack" '^ *GNU_STACK( +[^ ]+){5} +RW +' "$segments"
  # The tool's own code, as the C++ runtime linked in may bring canaries
  # and landing pads of its own. _FORTIFY_SOURCE and stack-clash protection
  # leave no mark on it: it calls nothing that glibc fortifies and has no
  # frame large enough to probe.
  main=$(objdump -d --no-show-raw-insn --disassemble=main "$elf" | sed -n '/<main>:$/,$p')
  shows "$what: stack canary in main" 'call.*<__stack_chk_fail' "$main"
  if grep -Eq '^ *Machine: +Advanced Micro Devices X86-64$' <<<"$header"; then
    # At main's entry, or just after the function signature that clang's
    # UndefinedBehaviorSanitizer puts before it.
    shows "$what: control-flow protection (endbr64 in main)" '^ *[0-9a-f]+:[[:space:]]+endbr64' "$main"
  else
    echo "# not x86-64: control-flow protection is not checked"
  fi
}

#        what              executable
hardened 'the tool'        "$tool"
hardened "the tests' copy" "$copy"

finish

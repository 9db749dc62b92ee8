# shellcheck shell=bash
# What the scripts read of an executable: its run path, its C++ runtime,
# its build ID, and the marks of the hardening that distributions give
# theirs. The checks issue verdicts, so harness.sh comes first. Where there
# is no file to read, each says so, which no expectation is.

# elf_there ELF: true where ELF is a file; otherwise says so.
elf_there() { [[ -f $1 ]] || { echo "(no file $1)"; false; }; }

# runpath ELF: the run path in ELF's dynamic section, as "RUNPATH DIRS"; an
# "RPATH DIRS" is the older tag, which the loader searches even before
# LD_LIBRARY_PATH. Nothing where there is neither.
runpath() {
  elf_there "$1" && readelf -dW "$1" | sed -n 's/.*(\(RUNPATH\|RPATH\)) .*\[\(.*\)\]$/\1 \2/p'
}

# runtime ELF: "shared" where ELF loads a C++ runtime, else "linked-in".
runtime() {
  elf_there "$1" || return
  readelf -dW "$1" | grep -qE 'NEEDED.*\[lib(stdc\+\+|c\+\+|gcc_s)\.so' && echo shared || echo linked-in
}

# symbol_table ELF: .symtab where ELF has its symbol table, none where it
# is stripped.
symbol_table() {
  elf_there "$1" || return
  readelf -SW "$1" | grep -qF ' .symtab ' && echo .symtab || echo none
}

# build_id ELF: the build ID of ELF, in hex, or nothing.
build_id() { elf_there "$1" && readelf -nW "$1" | sed -n 's/.*Build ID: *//p'; }

# comparable ELF COPY: COPY is ELF without what names the build directory
# (debug information, where the flags ask for it, and the build ID computed
# over it), to compare two builds of one source.
comparable() { objcopy --strip-debug --remove-section=.note.gnu.build-id "$1" "$2"; }

# hardened WHAT ELF: the checks of the hardening that distributions give
# their executables, each a verdict on ELF, which WHAT names.
hardened() {
  local what=$1 elf=$2 header segments dynamic main
  if ! elf_there "$elf" >/dev/null; then
    fail "$what: hardened" "no file $elf"
    return
  fi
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

# shows NAME PATTERN TEXT: TEXT has a line matching the extended regex; a
# failure shows TEXT's start.
shows() {
  if grep -Eq -- "$2" <<<"$3"; then pass "$1"; else fail "$1" "no line matches: $2" "$(head -n 20 <<<"$3")"; fi
}

# talvomeminfo_harden(TARGET): the hardening that Debian 13 gives its own
# packages (README.md lists it), whatever the packager's flags add, on the
# interface of TARGET, which the tool's executables link: position-
# independent, full RELRO, a non-executable stack, the stack protector,
# stack-clash and control-flow protection, and the run path as DT_RUNPATH.
include_guard(GLOBAL)
include(CheckCXXCompilerFlag)
include(CheckPIESupported)

function(talvomeminfo_harden target)
  # A probe's "Failed" only says that this compiler lacks a flag, which a
  # newcomer takes for a broken build: the probes stay quiet, and the one
  # line below says what the build uses.
  set(CMAKE_REQUIRED_QUIET ON)
  check_pie_supported()

  # Each flag only where the compiler takes it for this target: -Werror, as
  # clang only warns of a flag meant for another processor. Control-flow
  # protection is spelt for the processor; where it is neither x86 nor
  # arm64, both spellings are tried. The flags are tried together first, as
  # today's compilers take them all, and one by one only where that fails,
  # for each probe costs a compile and a link.
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|i[3-6]86)$")
    set(candidates -fstack-clash-protection -fcf-protection)
  elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
    set(candidates -fstack-clash-protection -mbranch-protection=standard)
  else()
    set(candidates -fstack-clash-protection -fcf-protection -mbranch-protection=standard)
  endif()
  set(CMAKE_REQUIRED_FLAGS -Werror)
  check_cxx_compiler_flag("${candidates}" TALVOMEMINFO_HAVE_HARDENING)
  set(flags -fstack-protector-strong)
  if(TALVOMEMINFO_HAVE_HARDENING)
    list(APPEND flags ${candidates})
  else()
    foreach(flag IN LISTS candidates)
      string(MAKE_C_IDENTIFIER "TALVOMEMINFO_HAVE${flag}" have)
      check_cxx_compiler_flag(${flag} ${have})
      if(${have})
        list(APPEND flags ${flag})
      endif()
    endforeach()
  endif()
  list(JOIN flags " " said)
  message(STATUS "Hardening: ${said}; PIE, full RELRO, non-executable stack")

  target_compile_options(${target} INTERFACE ${flags})
  # Each executable that links TARGET is position-independent.
  set_target_properties(${target} PROPERTIES INTERFACE_POSITION_INDEPENDENT_CODE ON)
  # The run path as DT_RUNPATH, which the loader searches after
  # LD_LIBRARY_PATH, as the man page says, whatever the linker's own
  # default: some distributions' GNU ld writes DT_RPATH, searched before it.
  target_link_options(${target} INTERFACE
    LINKER:-z,relro,-z,now
    LINKER:-z,noexecstack
    LINKER:--enable-new-dtags)
endfunction()

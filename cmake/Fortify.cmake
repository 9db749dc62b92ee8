# talvomeminfo_fortify(TARGET): _FORTIFY_SOURCE=2, on the interface of
# TARGET, in each configuration that optimises (glibc warns of it
# otherwise) and has no level yet: a packager's own, or the compiler's
# (Ubuntu's defines 3 when optimising) stands, for a second would be an
# error under -Werror, and so does a -U_FORTIFY_SOURCE of the flags.
# Configure says, for each configuration, which.
include_guard(GLOBAL)
include(CheckCXXSourceCompiles)

function(talvomeminfo_fortify target)
  set(CMAKE_REQUIRED_QUIET ON)
  # Each configuration is asked with its own flags, so that a None build
  # with -O2 in CXXFLAGS, as Debian's tooling makes, is fortified too, and
  # so is each optimised configuration of a multi-configuration generator.
  if(CMAKE_CONFIGURATION_TYPES)
    set(configurations ${CMAKE_CONFIGURATION_TYPES})
  else()
    set(configurations ${CMAKE_BUILD_TYPE})
  endif()
  set(fortified "")
  foreach(config IN LISTS configurations)
    string(TOUPPER "${config}" upper)
    string(MAKE_C_IDENTIFIER "${upper}" id)
    set(CMAKE_TRY_COMPILE_CONFIGURATION "${config}")
    # Asked afresh at each configure: the answers follow the flags, which a
    # packager may change in the cache between two.
    unset(TALVOMEMINFO_FORTIFY_${id} CACHE)
    unset(TALVOMEMINFO_FORTIFY_SET_${id} CACHE)
    unset(TALVOMEMINFO_FORTIFY_KEPT_${id} CACHE)
    check_cxx_source_compiles([[
#if !defined(__OPTIMIZE__) || defined(_FORTIFY_SOURCE)
#error not optimised, or a level is set already
#endif
int main() { return 0; }
]] TALVOMEMINFO_FORTIFY_${id})
    if(NOT TALVOMEMINFO_FORTIFY_${id})
      check_cxx_source_compiles([[
#ifndef _FORTIFY_SOURCE
#error no level is set
#endif
int main() { return 0; }
]] TALVOMEMINFO_FORTIFY_SET_${id})
      if(TALVOMEMINFO_FORTIFY_SET_${id})
        set(says "as the compiler or the flags set it")
      else()
        set(says "none, as the build does not optimise")
      endif()
    else()
      # The definition goes where the tool's compile command has it, before
      # the flags (CMake's rule puts <DEFINES> before <FLAGS>), so that the
      # compiler says whether they undo it, however they spell it: -U, or
      # -Wp,-U, which both compilers give the preprocessor after every -D.
      # Where they do, it is not given: the compile commands stay as they are.
      set(CMAKE_REQUIRED_DEFINITIONS -D_FORTIFY_SOURCE=2)
      check_cxx_source_compiles([[
#ifndef _FORTIFY_SOURCE
#error the flags undefine it
#endif
int main() { return 0; }
]] TALVOMEMINFO_FORTIFY_KEPT_${id})
      unset(CMAKE_REQUIRED_DEFINITIONS)
      if(TALVOMEMINFO_FORTIFY_KEPT_${id})
        list(APPEND fortified "${config}")
        set(says 2)
      else()
        set(says "none, as the flags undefine it")
      endif()
    endif()
    message(STATUS "_FORTIFY_SOURCE in ${config}: ${says}")
  endforeach()

  if(fortified)
    list(JOIN fortified , fortified)
    target_compile_definitions(${target} INTERFACE $<$<CONFIG:${fortified}>:_FORTIFY_SOURCE=2>)
  endif()
endfunction()

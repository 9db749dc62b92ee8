# talvomeminfo_start_up_fast(TARGET): a run of the tool is all start-up,
# which bench/README.md measures and explains: the C++ runtime linked into
# the executable (libc stays shared), unused sections dropped, and relative
# relocations packed, on the interface of TARGET.
include_guard(GLOBAL)
include(CheckLinkerFlag)

option(TALVOMEMINFO_STATIC_RUNTIME
  "Link libstdc++ and libgcc into the executable (faster start-up)" ON)

function(talvomeminfo_start_up_fast target)
  set(CMAKE_REQUIRED_QUIET ON)
  # Packed relative relocations (DT_RELR) make a position-independent
  # executable cheaper to relocate; older linkers lack them.
  check_linker_flag(CXX LINKER:-z,pack-relative-relocs TALVOMEMINFO_HAVE_RELR)
  target_compile_options(${target} INTERFACE -ffunction-sections -fdata-sections)
  target_link_options(${target} INTERFACE
    LINKER:--gc-sections
    $<$<BOOL:${TALVOMEMINFO_HAVE_RELR}>:LINKER:-z,pack-relative-relocs>
    $<$<BOOL:${TALVOMEMINFO_STATIC_RUNTIME}>:-static-libstdc++ -static-libgcc>)
endfunction()

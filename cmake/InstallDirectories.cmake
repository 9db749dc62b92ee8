# talvomeminfo_install_directories(DIR...): the install makes each DIR,
# relative to the prefix, 755, whatever root's umask, before anything lands
# in it, so that every user can reach what root installed. CMake applies the
# umask to every directory it makes, even with
# CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS, so each is made here first, a
# level at a time from /, DESTDIR's own among them; one that exists already
# keeps the mode its owner gave it.
include_guard(GLOBAL)

function(talvomeminfo_install_directories)
  install(CODE "set(talvomeminfo_dirs [[${ARGN}]])")
  install(CODE [[
  foreach(dir IN LISTS talvomeminfo_dirs)
    # A relative prefix, or DESTDIR, is taken from the working directory, as
    # CMake takes it for the files.
    cmake_path(ABSOLUTE_PATH dir BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}")
    cmake_path(ABSOLUTE_PATH dir NORMALIZE)
    set(dir "$ENV{DESTDIR}${dir}")
    cmake_path(ABSOLUTE_PATH dir NORMALIZE)
    string(REGEX MATCHALL "[^/]+" levels "${dir}")
    set(path "")
    foreach(level IN LISTS levels)
      string(APPEND path /${level})
      # Not EXISTS, which is false for a directory that the user installing
      # may enter but not read.
      if(NOT IS_DIRECTORY "${path}")
        file(MAKE_DIRECTORY "${path}")
        file(CHMOD "${path}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
          GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
      endif()
    endforeach()
  endforeach()
]])
endfunction()

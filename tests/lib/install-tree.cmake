# cmake [-DVARIABLE=VALUE...] -DTREE=DIR -P install-tree.cmake
# Installs the whole build tree DIR as cmake --install DIR does, in the
# configuration CMAKE_INSTALL_CONFIG_NAME, with any other VARIABLE as
# cmake --install takes it, but writes no install_manifest.txt into DIR, the
# list of what its user installed: it runs the install script of each
# directory that DIR's own script includes. That is the whole install as
# long as the top directory installs nothing of its own, which is checked.
file(STRINGS "${TREE}/cmake_install.cmake" lines)
set(scripts "")
foreach(line IN LISTS lines)
  if(line MATCHES "^ *include\\(\"(.*/cmake_install\\.cmake)\"\\)$")
    list(APPEND scripts "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^ *file\\(INSTALL ")
    message(FATAL_ERROR "${TREE}/cmake_install.cmake installs files of its own")
  endif()
endforeach()
if(NOT scripts)
  message(FATAL_ERROR "${TREE}/cmake_install.cmake includes no directory's install script")
endif()
foreach(script IN LISTS scripts)
  include("${script}")
endforeach()

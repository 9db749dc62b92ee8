# cmake -DCOMMANDS=FILE -DOBJECT=PATH -P compile-command.cmake
# Prints the command that compiled the object file PATH, as the compilation
# database FILE (compile_commands.json) gives it: first the directory it ran
# in, then its words up to its -o, a line each. The command is a string
# quoted for a POSIX shell, which separate_arguments undoes.
file(READ "${COMMANDS}" database)
cmake_path(ABSOLUTE_PATH OBJECT NORMALIZE)
string(JSON count LENGTH "${database}")
set(index 0)
while(index LESS count)
  string(JSON directory GET "${database}" ${index} directory)
  string(JSON command GET "${database}" ${index} command)
  math(EXPR index "${index} + 1")
  separate_arguments(words UNIX_COMMAND "${command}")
  list(FIND words -o at)
  if(at LESS 0)
    continue()
  endif()
  math(EXPR next "${at} + 1")
  list(GET words ${next} output)
  cmake_path(ABSOLUTE_PATH output BASE_DIRECTORY "${directory}" NORMALIZE)
  if(output STREQUAL OBJECT)
    list(SUBLIST words 0 ${at} words)
    list(PREPEND words "${directory}")
    list(JOIN words "\n" lines)
    # Written by a process of its own, on the descriptor it inherits, so
    # that the output lands where the caller's next write expects it.
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${lines}")
    return()
  endif()
endwhile()
message(FATAL_ERROR "${COMMANDS} has no command that compiles ${OBJECT}")

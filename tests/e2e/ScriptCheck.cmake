# Plays one script into the game with a fresh data directory and checks the exit code and output
# (the checks are those of RunCommand.cmake).
#   cmake -DRIDGEBACK=<exe> -DSCRIPT=<file> -DDATA=<dir> [-DARGS=<a|b|…>] [-DEXIT=<code>]
#         [-DSTDOUT=<regex>] [-DSTDERR=<regex>] [-DNOT_STDERR=<regex>] -P ScriptCheck.cmake
if(NOT DEFINED EXIT)
  set(EXIT 0)
endif()
file(REMOVE_RECURSE "${DATA}")
set(COMMAND "${RIDGEBACK}|--headless|--script|${SCRIPT}|--data-dir|${DATA}|--report|json")
if(NOT ARGS STREQUAL "")
  string(APPEND COMMAND "|${ARGS}")
endif()
set(TIMEOUT 600)
include(${CMAKE_CURRENT_LIST_DIR}/RunCommand.cmake)
message(STATUS "ok (exit ${rc})")

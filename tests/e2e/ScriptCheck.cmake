# Plays one script into the game with a fresh data directory and checks the exit code and output.
#   cmake -DRIDGEBACK=<exe> -DSCRIPT=<file> -DDATA=<dir> [-DARGS=<a|b|…>] [-DEXIT=<code>]
#         [-DSTDOUT=<regex>] [-DSTDERR=<regex>] [-DNOT_STDERR=<regex>] -P ScriptCheck.cmake
if(NOT DEFINED EXIT)
  set(EXIT 0)
endif()
file(REMOVE_RECURSE "${DATA}")
string(REPLACE "|" ";" args "${ARGS}")
execute_process(COMMAND "${RIDGEBACK}" --headless --script "${SCRIPT}" --data-dir "${DATA}" --report json ${args}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 600)
set(context "command: ${RIDGEBACK} --headless --script ${SCRIPT} ${args}\nstdout:\n${out}\nstderr:\n${err}")
if(NOT rc STREQUAL "${EXIT}")
  message(FATAL_ERROR "expected exit code ${EXIT}, got '${rc}'\n${context}")
endif()
if(DEFINED STDOUT AND NOT out MATCHES "${STDOUT}")
  message(FATAL_ERROR "stdout does not match '${STDOUT}'\n${context}")
endif()
if(DEFINED STDERR AND NOT err MATCHES "${STDERR}")
  message(FATAL_ERROR "stderr does not match '${STDERR}'\n${context}")
endif()
if(DEFINED NOT_STDERR AND err MATCHES "${NOT_STDERR}")
  message(FATAL_ERROR "stderr matches '${NOT_STDERR}' but should not\n${context}")
endif()
message(STATUS "ok (exit ${rc})")

# Runs one command and checks its exit code and output.
#   cmake -DCOMMAND=<exe|arg|arg…> -DEXPECT=zero|nonzero [-DSTDOUT=<regex>] [-DOUTPUT=<regex>]
#         [-DNOT_OUTPUT=<regex>] -P RunCheck.cmake
# STDOUT must match standard output; OUTPUT must match standard output or error combined.
string(REPLACE "|" ";" cmd "${COMMAND}")
execute_process(COMMAND ${cmd} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
set(all "${out}\n${err}")
if(EXPECT STREQUAL "zero" AND NOT rc EQUAL 0)
  message(FATAL_ERROR "expected exit code 0, got ${rc}\nstdout:\n${out}\nstderr:\n${err}")
endif()
if(EXPECT STREQUAL "nonzero" AND (rc EQUAL 0 OR NOT rc MATCHES "^[0-9]+$"))
  message(FATAL_ERROR "expected a non-zero exit code (and no crash), got '${rc}'\nstdout:\n${out}\nstderr:\n${err}")
endif()
if(DEFINED STDOUT AND NOT out MATCHES "${STDOUT}")
  message(FATAL_ERROR "stdout does not match '${STDOUT}'\nstdout:\n${out}\nstderr:\n${err}")
endif()
if(DEFINED OUTPUT AND NOT all MATCHES "${OUTPUT}")
  message(FATAL_ERROR "output does not match '${OUTPUT}'\nstdout:\n${out}\nstderr:\n${err}")
endif()
if(DEFINED NOT_OUTPUT AND all MATCHES "${NOT_OUTPUT}")
  message(FATAL_ERROR "output matches '${NOT_OUTPUT}' but should not\nstdout:\n${out}\nstderr:\n${err}")
endif()
message(STATUS "ok (exit ${rc})")

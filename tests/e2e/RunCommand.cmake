# Shared by the end-to-end check scripts (included with -P scripts): runs one command and checks
# its exit code and output, then leaves `rc`, `out`, `err` and `context` to the including script.
#   -DCOMMAND=<exe|arg|arg…>     the command, arguments joined by '|'
#   -DEXPECT=zero|nonzero|usage  the exit code (nonzero also rules out a crash; usage: exactly 2,
#                                the code of a usage error)
#   -DEXIT=<code>                the exact exit code
#   -DSTDOUT=<regex>             must match standard output
#   -DSTDERR=<regex>             must match standard error
#   -DNOT_STDERR=<regex>         must not match standard error
#   -DOUTPUT=<regex>             must match standard output or error combined
#   -DNOT_OUTPUT=<regex>         must not match standard output or error combined
#   -DTIMEOUT=<seconds>          default 120
string(REPLACE "|" ";" cmd "${COMMAND}")
if(NOT DEFINED TIMEOUT)
  set(TIMEOUT 120)
endif()
execute_process(COMMAND ${cmd} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err
                TIMEOUT ${TIMEOUT})
list(JOIN cmd " " shown)
set(context "command: ${shown}\nstdout:\n${out}\nstderr:\n${err}")
set(all "${out}\n${err}")
if(EXPECT STREQUAL "zero" AND NOT rc EQUAL 0)
  message(FATAL_ERROR "expected exit code 0, got ${rc}\n${context}")
endif()
if(EXPECT STREQUAL "nonzero" AND (rc EQUAL 0 OR NOT rc MATCHES "^[0-9]+$"))
  message(FATAL_ERROR "expected a non-zero exit code (and no crash), got '${rc}'\n${context}")
endif()
if(EXPECT STREQUAL "usage" AND NOT rc STREQUAL "2")
  message(FATAL_ERROR "expected exit code 2 (a usage error), got '${rc}'\n${context}")
endif()
if(DEFINED EXIT AND NOT rc STREQUAL "${EXIT}")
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
if(DEFINED OUTPUT AND NOT all MATCHES "${OUTPUT}")
  message(FATAL_ERROR "output does not match '${OUTPUT}'\n${context}")
endif()
if(DEFINED NOT_OUTPUT AND all MATCHES "${NOT_OUTPUT}")
  message(FATAL_ERROR "output matches '${NOT_OUTPUT}' but should not\n${context}")
endif()

# Runs one command and checks its exit code and output; the options are those of RunCommand.cmake.
#   cmake -DCOMMAND=<exe|arg|arg…> -DEXPECT=zero|nonzero [-DSTDOUT=<regex>] [-DOUTPUT=<regex>]
#         [-DNOT_OUTPUT=<regex>] -P RunCheck.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../RunCommand.cmake)
message(STATUS "ok (exit ${rc})")

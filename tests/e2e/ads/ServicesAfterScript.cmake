# Plays a script into the game, then dumps the game services of the same data directory and
# checks the dump.
#   -DRIDGEBACK=<exe> -DSCRIPT=<file.rbs> -DDATA=<dir> -DDUMP=<regex> [-DNOT_DUMP=<regex>]
file(REMOVE_RECURSE ${DATA})
execute_process(COMMAND ${RIDGEBACK} --headless --script ${SCRIPT} --data-dir ${DATA} --report json
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 280)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the script failed (${rc})\nstdout:\n${out}\nstderr:\n${err}")
endif()
execute_process(COMMAND ${RIDGEBACK} services dump --data-dir ${DATA}
                RESULT_VARIABLE rc OUTPUT_VARIABLE dump ERROR_VARIABLE err TIMEOUT 60)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "services dump failed (${rc})\n${dump}\n${err}")
endif()
if(NOT dump MATCHES "${DUMP}")
  message(FATAL_ERROR "the dump does not match '${DUMP}':\n${dump}")
endif()
if(DEFINED NOT_DUMP AND dump MATCHES "${NOT_DUMP}")
  message(FATAL_ERROR "the dump matches '${NOT_DUMP}' but should not:\n${dump}")
endif()

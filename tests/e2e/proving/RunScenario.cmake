# Runs one proving-ground scenario headless in a data directory of its own and leaves its
# stateHash in `hash` (included by StateHashCheck.cmake and PinStateHashes.cmake).
#   PROGRAM  the ridgeback program     SCENARIO  the scenario     WORK  where the run's directory goes
string(RANDOM LENGTH 12 run)
set(dir ${WORK}/run-${SCENARIO}-${run})
file(MAKE_DIRECTORY ${dir})
execute_process(COMMAND ${PROGRAM} --headless --scene ProvingGround --scenario ${SCENARIO} --report json
                        --data-dir ${dir}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
file(REMOVE_RECURSE ${dir})
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${SCENARIO}: exit code ${rc}\nstdout:\n${out}\nstderr:\n${err}")
endif()
if(NOT out MATCHES "\"stateHash\":\"([0-9a-f]+)\"")
  message(FATAL_ERROR "${SCENARIO}: no stateHash in the report\n${out}")
endif()
set(hash ${CMAKE_MATCH_1})

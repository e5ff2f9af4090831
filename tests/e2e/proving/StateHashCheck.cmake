# One scenario's stateHash against its pinned value.
#   cmake -DPROGRAM=… -DSCENARIO=… -DEXPECTED=<hash> -DKEY=<configuration> -DWORK=<dir> -P StateHashCheck.cmake
include(${CMAKE_CURRENT_LIST_DIR}/RunScenario.cmake)
if(NOT hash STREQUAL EXPECTED)
  message(FATAL_ERROR "${SCENARIO}: stateHash ${hash}, pinned ${EXPECTED} for '${KEY}'.\n"
                      "If the change is meant to move it: cmake --build <build dir> --target pin-state-hashes, "
                      "and commit tests/e2e/proving/StateHashes.json with the change.")
endif()
message(STATUS "${SCENARIO}: ${hash}")

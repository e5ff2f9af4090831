# Runs every scenario and writes its stateHash into the table under this configuration's key,
# keeping the other configurations' values.
#   cmake -DPROGRAM=… -DKEY=<configuration> -DTABLE=<StateHashes.json> -DSCENARIOS=<a,b,…> -DWORK=<dir>
#         -P PinStateHashes.cmake
if(EXISTS ${TABLE})
  file(READ ${TABLE} json)
else()
  set(json "{}")
endif()
set(entry "{}")
string(REPLACE "," ";" scenarios "${SCENARIOS}")
foreach(SCENARIO IN LISTS scenarios)
  include(${CMAKE_CURRENT_LIST_DIR}/RunScenario.cmake)
  string(JSON entry SET "${entry}" ${SCENARIO} "\"${hash}\"")
  message(STATUS "${SCENARIO}: ${hash}")
endforeach()
string(JSON json SET "${json}" "${KEY}" "${entry}")
file(WRITE ${TABLE} "${json}\n")
message(STATUS "Pinned for '${KEY}' in ${TABLE}")

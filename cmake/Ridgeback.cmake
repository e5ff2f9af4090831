# Build helpers shared by every folder of the tree.
#
# Each library is one folder of src/. Its public include root holds only that folder (as a link
# under its own path), so "engine/core/Scene.h" is reachable from a target only when the target
# depends on engine_core. A layer that includes a layer above it fails to compile.

set(RB_INCLUDE_STAGE ${CMAKE_BINARY_DIR}/include)

function(rb_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(RB_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# rb_library(<target> <folder under src/> [DEPS <targets or imported libs>...])
function(rb_library target dir)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  set(src_dir ${CMAKE_SOURCE_DIR}/src/${dir})
  file(MAKE_DIRECTORY ${src_dir})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${src_dir}/*.cpp)
  set(stage ${RB_INCLUDE_STAGE}/${target})
  get_filename_component(link_parent ${stage}/${dir} DIRECTORY)
  file(MAKE_DIRECTORY ${link_parent})
  if(NOT EXISTS ${stage}/${dir})
    file(CREATE_LINK ${src_dir} ${stage}/${dir} SYMBOLIC)
  endif()
  if(srcs)
    add_library(${target} STATIC ${srcs})
    target_include_directories(${target} PUBLIC ${stage})
    target_link_libraries(${target} PUBLIC ${A_DEPS})
    rb_warnings(${target})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${stage})
    target_link_libraries(${target} INTERFACE ${A_DEPS})
  endif()
endfunction()

# rb_executable(<target> <folder under src/ or tools/ ...> [DEPS ...]) — output goes to build/.
function(rb_executable target dir)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${target} ${srcs})
  target_link_libraries(${target} PRIVATE ${A_DEPS})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  rb_warnings(${target})
endfunction()

# rb_test(<target> <folder under tests/> [DEPS ...] [NOT_DISCOVERED <gtest patterns>...]) — one
# GoogleTest program per folder; every TEST becomes one CTest case, except those matching
# NOT_DISCOVERED (tests that only run where a harness provides what they need, e.g. a display:
# that harness registers them itself).
function(rb_test target dir)
  cmake_parse_arguments(A "" "" "DEPS;NOT_DISCOVERED" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${target} ${srcs})
  target_link_libraries(${target} PRIVATE ${A_DEPS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${target} PRIVATE RB_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                               RB_BINARY_DIR="${CMAKE_BINARY_DIR}")
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  rb_warnings(${target})
  set(filter)
  if(A_NOT_DISCOVERED)
    list(JOIN A_NOT_DISCOVERED ":" patterns)
    set(filter TEST_FILTER "-${patterns}")
  endif()
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 ${filter}
                       PROPERTIES ENVIRONMENT "ALSOFT_DRIVERS=null")
endfunction()

# rb_bench(<target> <file under bench/> [DEPS ...])
function(rb_bench target file)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  if(NOT EXISTS ${CMAKE_SOURCE_DIR}/bench/${file})
    return()
  endif()
  add_executable(${target} ${CMAKE_SOURCE_DIR}/bench/${file})
  target_link_libraries(${target} PRIVATE ${A_DEPS} benchmark::benchmark)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  rb_warnings(${target})
endfunction()

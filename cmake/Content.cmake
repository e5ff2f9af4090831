# The game's content root in the build tree: <build>/content holds a mirror of the hand-written
# content/ of the source tree plus everything the generator programs of tools/ write (pictures,
# sounds, level files). The game finds it next to its binary; tests find it as the default root.
#
# A generator is a program that takes the output content directory as its first argument and
# writes the files it declares:
#   rb_content_generator(<target> <folder under tools/> OUTPUTS <files relative to content/>...
#                        [INPUTS <source files it reads>...] [DEPS <libraries>...])
# Its outputs are rebuilt when the program or one of its inputs changes.

set(RB_CONTENT_DIR ${CMAKE_BINARY_DIR}/content)
add_custom_target(content ALL)

file(GLOB_RECURSE rb_handwritten CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/content
     ${CMAKE_SOURCE_DIR}/content/*)
set(rb_mirrored)
foreach(f IN LISTS rb_handwritten)
  add_custom_command(OUTPUT ${RB_CONTENT_DIR}/${f}
                     COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/content/${f} ${RB_CONTENT_DIR}/${f}
                     DEPENDS ${CMAKE_SOURCE_DIR}/content/${f}
                     VERBATIM)
  list(APPEND rb_mirrored ${RB_CONTENT_DIR}/${f})
endforeach()
add_custom_target(content_mirror DEPENDS ${rb_mirrored})
add_dependencies(content content_mirror)

function(rb_content_generator target dir)
  cmake_parse_arguments(A "" "" "OUTPUTS;INPUTS;DEPS" ${ARGN})
  rb_executable(${target} ${dir} DEPS ${A_DEPS})
  set(outs)
  foreach(f IN LISTS A_OUTPUTS)
    list(APPEND outs ${RB_CONTENT_DIR}/${f})
  endforeach()
  add_custom_command(OUTPUT ${outs}
                     COMMAND ${target} ${RB_CONTENT_DIR}
                     DEPENDS ${target} ${A_INPUTS}
                     COMMENT "Generating content with ${target}"
                     VERBATIM)
  add_custom_target(${target}_content DEPENDS ${outs})
  add_dependencies(content ${target}_content)
endfunction()

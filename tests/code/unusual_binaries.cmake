# SPDX-License-Identifier: MIT
# Binaries that are legal ELF but not as snag-gen and the everyday linkers
# make them, for snag-code --binary and --pid: a record section padded with
# NUL bytes, records of newer formats, a separate debug file, more sections
# than the ELF header counts (also big-endian, with the AArch64 cross
# compiler), and a binary of 20 MiB. The shared libraries hold the table
# plug, which the program that loads them lacks. Compiled directly, as the
# other fixtures of CMakeLists.txt, so that no flag of this build reaches
# them. Included by that file, which sets binaries and fixtures.
set(plugin_tables ${CMAKE_CURRENT_BINARY_DIR}/snag_error_tables/code_plugin)
set(plugin_source ${plugin_tables}/plugin_errors.c)
set(fixture_flags -O2 -fPIC -I$<TARGET_PROPERTY:snag_headers,HEADER_DIRS> -I${plugin_tables}
  -I${CMAKE_CURRENT_SOURCE_DIR}/binaries)
set(here ${CMAKE_CURRENT_SOURCE_DIR}/binaries)

# The commands that build the shared library output from count parts of
# source, each compiled alone with PART set to its number and linked in
# that order, which linkers keep (a compiler may reorder a file's objects).
function(snag_fixture_in_parts commands output source count)
  set(objects "")
  set(steps "")
  math(EXPR last "${count} - 1")
  foreach(part RANGE ${last})
    list(APPEND steps COMMAND ${CMAKE_C_COMPILER} ${fixture_flags} -c -DPART=${part}
      -o ${output}.${part}.o ${source})
    list(APPEND objects ${output}.${part}.o)
  endforeach()
  list(APPEND steps COMMAND ${CMAKE_C_COMPILER} -shared -o ${output} ${objects})
  set(${commands} ${steps} PARENT_SCOPE)
endfunction()
snag_fixture_in_parts(padded_steps ${binaries}/padded.so ${here}/padded.c 5)
snag_fixture_in_parts(newer_steps ${binaries}/newer_format.so ${here}/newer_format.c 6)

set(unusual ${binaries}/padded.so ${binaries}/newer_format.so ${binaries}/big.so
  ${binaries}/many_sections.so ${binaries}/plugin.debug)
add_custom_command(OUTPUT ${unusual}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${binaries}
  ${padded_steps}
  ${newer_steps}
  COMMAND ${CMAKE_C_COMPILER} ${fixture_flags} -shared -o ${binaries}/big.so ${here}/big.c
  COMMAND ${CMAKE_C_COMPILER} ${fixture_flags} -shared -o ${binaries}/many_sections.so
    ${plugin_source} ${here}/many_sections.s
  COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:code_plugin> ${binaries}/plugin.debug
  DEPENDS code_plugin ${plugin_source} binaries/record_attributes.h binaries/padded.c
    binaries/newer_format.c binaries/big.c binaries/many_sections.s
  VERBATIM)
list(APPEND fixtures ${unusual})

if(SNAG_AARCH64_CC)
  add_custom_command(OUTPUT ${binaries}/many_sections_be.so
    COMMAND ${CMAKE_COMMAND} -E make_directory ${binaries}
    COMMAND ${SNAG_AARCH64_CC} -mbig-endian -ffreestanding -nostdlib -shared ${fixture_flags}
      -o ${binaries}/many_sections_be.so ${plugin_source} ${here}/many_sections.s
    DEPENDS ${plugin_source} binaries/many_sections.s
    VERBATIM)
  list(APPEND fixtures ${binaries}/many_sections_be.so)
endif()

# A library that replaces the plug-in on disk: the same table, described
# otherwise, so that reading it in place of the mapped one shows.
add_library(code_plugin_replacement MODULE binaries/plugin.c)
snag_add_error_table(TARGET code_plugin_replacement FILE binaries/replacement/plugin.errors)
target_link_libraries(code_plugin_replacement PRIVATE snag)
add_dependencies(code_tool_test code_plugin_replacement)

target_compile_definitions(code_tool_test PRIVATE
  SNAG_CODE_PLUGIN_REPLACEMENT="$<TARGET_FILE:code_plugin_replacement>"
  SNAG_CODE_REPLACEMENT_ERRORS="${CMAKE_CURRENT_SOURCE_DIR}/binaries/replacement/plugin.errors")

# SPDX-License-Identifier: MIT
# The libraries' part of the package alone, as distributions split it: an
# install with snag-gen, snag-code and their files removed still gives
# find_package(snag) its libraries, and a C++ project builds and runs
# against them; snag_add_error_table, only when called, says that snag-gen
# is not installed.
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)

set(prefix ${WORK}/libraries_alone)
file(REMOVE_RECURSE ${prefix} ${WORK}/libraries_alone_C ${WORK}/libraries_alone_CXX)
run(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
file(GLOB tools_files
  ${prefix}/${BINDIR}/snag-gen ${prefix}/${BINDIR}/snag-code
  ${prefix}/${MANDIR}/man1/snag-gen.1 ${prefix}/${MANDIR}/man1/snag-code.1
  ${prefix}/${LIBDIR}/cmake/snag/snagToolsTargets*.cmake)
list(LENGTH tools_files count)
if(count LESS 6)
  message(FATAL_ERROR "the programs' part of the install is not the six files expected: ${tools_files}")
endif()
file(REMOVE ${tools_files})

# configure_consumer(LANGUAGE RESULT OUTPUT): configures the consumer project.
function(configure_consumer language result output)
  consumer_configure(configure ${WORK}/libraries_alone_${language} ${prefix} ${language})
  execute_process(COMMAND ${configure} -DEXPECT_SNAG_GEN=OFF
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${result} ${rc} PARENT_SCOPE)
  set(${output} "${out}${err}" PARENT_SCOPE)
endfunction()

configure_consumer(CXX rc output)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "find_package(snag) without the programs failed:\n${output}")
endif()
run(COMMAND ${CMAKE_COMMAND} --build ${WORK}/libraries_alone_CXX)
expect_example_output(usage-cpp ${WORK}/libraries_alone_CXX/usage-cpp)

# The C project generates a table.
configure_consumer(C rc output)
string(REGEX REPLACE "[ \n]+" " " output "${output}")
if(rc EQUAL 0 OR NOT output MATCHES "snag_add_error_table: snag-gen is not installed")
  message(FATAL_ERROR "snag_add_error_table without snag-gen did not say so (${rc}):\n${output}")
endif()

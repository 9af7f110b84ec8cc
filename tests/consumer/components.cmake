# SPDX-License-Identifier: MIT
# The install's components, as packagers split it: each installed alone
# holds its own files and none of another's, and together they are the
# whole install. The run-time and development components alone, without
# the programs, give find_package(snag) its libraries, a C++ project builds
# and runs against them, and snag_add_error_table, only when called, says
# that snag-gen is not installed.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)

set(root ${WORK}/components)
file(REMOVE_RECURSE ${root})

# installed_files(PREFIX VAR): the files and links under PREFIX, relative.
function(installed_files prefix var)
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${prefix} ${prefix}/*)
  list(SORT files)
  set(${var} "${files}" PARENT_SCOPE)
endfunction()

# What each component must hold (a glob, relative to its prefix), and which
# of the whole install's files belong to none of the others.
set(runtime_expected ${LIBDIR}/libsnag.so.0 ${LIBDIR}/libsnag.so.${VERSION})
set(development_expected
  ${INCLUDEDIR}/snag.h ${INCLUDEDIR}/snag.hpp ${LIBDIR}/libsnag.so ${LIBDIR}/libsnag.a
  ${LIBDIR}/pkgconfig/snag.pc ${LIBDIR}/cmake/snag/snagConfig.cmake
  ${LIBDIR}/cmake/snag/snagConfigVersion.cmake ${LIBDIR}/cmake/snag/snagTargets.cmake
  ${LIBDIR}/cmake/snag/SnagAddErrorTable.cmake ${MANDIR}/man3/snag.3 ${MANDIR}/man3/error_message.3)
set(tools_expected
  ${BINDIR}/snag-gen ${BINDIR}/snag-code ${MANDIR}/man1/snag-gen.1 ${MANDIR}/man1/snag-code.1
  ${LIBDIR}/cmake/snag/snagToolsTargets.cmake)
# A completion directory given outside the prefix is not looked for in it.
if(NOT IS_ABSOLUTE ${COMPLETIONDIR})
  list(APPEND tools_expected ${COMPLETIONDIR}/snag-gen ${COMPLETIONDIR}/snag-code)
endif()

run(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${root}/whole)
installed_files(${root}/whole whole)
set(together "")
foreach(component IN LISTS COMPONENTS)
  run(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${root}/${component}
    --component ${component})
  installed_files(${root}/${component} files)
  foreach(file IN LISTS ${component}_expected)
    if(NOT file IN_LIST files)
      message(FATAL_ERROR "the component ${component} has no ${file}: [${files}]")
    endif()
  endforeach()
  foreach(file IN LISTS files)
    if(file IN_LIST together)
      message(FATAL_ERROR "${file} is in the component ${component} and in another")
    endif()
  endforeach()
  list(APPEND together ${files})
endforeach()
list(SORT together)
if(NOT together STREQUAL whole)
  message(FATAL_ERROR "the components together:\n[${together}]\nthe whole install:\n[${whole}]")
endif()
# The run-time component is the library and its SONAME link, nothing else.
list(SORT runtime_expected)
installed_files(${root}/runtime runtime)
if(NOT runtime STREQUAL runtime_expected)
  message(FATAL_ERROR "the component runtime holds [${runtime}], not [${runtime_expected}]")
endif()

# The libraries without the programs: the first two components in one prefix.
set(prefix ${root}/libraries)
foreach(component runtime development)
  run(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} --component ${component})
endforeach()

# configure_consumer(LANGUAGE RESULT OUTPUT): configures the consumer project.
function(configure_consumer language result output)
  consumer_configure(configure ${root}/consumer_${language} ${prefix} ${language})
  execute_process(COMMAND ${configure} -DEXPECT_SNAG_GEN=OFF
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${result} ${rc} PARENT_SCOPE)
  set(${output} "${out}${err}" PARENT_SCOPE)
endfunction()

configure_consumer(CXX rc output)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "find_package(snag) without the programs failed:\n${output}")
endif()
run(COMMAND ${CMAKE_COMMAND} --build ${root}/consumer_CXX)
expect_example_output(usage-cpp ${root}/consumer_CXX/usage-cpp)

# The C project generates a table.
configure_consumer(C rc output)
string(REGEX REPLACE "[ \n]+" " " output "${output}")
if(rc EQUAL 0 OR NOT output MATCHES "snag_add_error_table: snag-gen is not installed")
  message(FATAL_ERROR "snag_add_error_table without snag-gen did not say so (${rc}):\n${output}")
endif()

# SPDX-License-Identifier: MIT
# SNAG_COVERAGE: a build whose library, programs and tests count the lines
# and branches that they run (gcc's --coverage), for the coverage preset.
# The flags go into CMAKE_<LANG>_FLAGS, which compile and link lines both
# carry, as the sanitizers' do: the consumer tests hand them on to the
# programs they link against this build's archive, which then need the
# counting runtime too. The counters are updated atomically, so that code
# that threads run at once keeps exact counts. SNAG_COVERAGE=1 tells the
# code of a process that ends without exit (by _exit) to write its counters
# first.
#
# Targets: coverage-reset removes the counters of earlier runs (the preset
# builds it before the tests), coverage-report prints gcovr's line and
# branch figures for src/ and tools/ after them.
option(SNAG_COVERAGE "Build with gcc's coverage counters, for gcovr (the coverage preset)" OFF)
if(NOT SNAG_COVERAGE)
  return()
endif()
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  message(FATAL_ERROR "SNAG_COVERAGE takes g++, whose counters gcov and gcovr read")
endif()
set(snag_coverage_flags "--coverage -fprofile-update=atomic")
foreach(language C CXX)
  string(STRIP "${CMAKE_${language}_FLAGS} ${snag_coverage_flags}" CMAKE_${language}_FLAGS)
endforeach()
foreach(kind EXE SHARED MODULE)
  string(STRIP "${CMAKE_${kind}_LINKER_FLAGS} ${snag_coverage_flags}" CMAKE_${kind}_LINKER_FLAGS)
endforeach()
add_compile_definitions(SNAG_COVERAGE=1)

find_program(SNAG_GCOVR gcovr)
# gcc's own gcov, beside the compiler.
get_filename_component(snag_compiler_dir ${CMAKE_CXX_COMPILER} DIRECTORY)
find_program(SNAG_GCOV gcov HINTS ${snag_compiler_dir})
if(NOT SNAG_GCOVR OR NOT SNAG_GCOV)
  message(FATAL_ERROR "SNAG_COVERAGE needs gcovr and gcov (Debian: gcovr, gcc)")
endif()
add_custom_target(coverage-reset
  COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR}
    -P ${CMAKE_CURRENT_LIST_DIR}/coverage_reset.cmake
  COMMENT "Removing the coverage counters of earlier runs")
add_custom_target(coverage-report
  COMMAND ${CMAKE_COMMAND} -DGCOVR=${SNAG_GCOVR} -DGCOV=${SNAG_GCOV}
    -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DBUILD_DIR=${PROJECT_BINARY_DIR}
    -P ${CMAKE_CURRENT_LIST_DIR}/coverage_report.cmake
  USES_TERMINAL)

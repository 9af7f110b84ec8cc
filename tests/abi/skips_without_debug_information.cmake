# SPDX-License-Identifier: MIT
# The ABI comparison on a library without debug information, as a Release
# build makes it: strips a copy of LIBRARY to COPY and runs the test directory
# TEST_DIR (which holds abi.matches_baseline on COPY) with CTEST; CTest must
# count the test as skipped, with the reason in its output.
#
#   cmake -DOBJCOPY= -DLIBRARY= -DCOPY= -DCTEST= -DTEST_DIR= -P this
foreach(var OBJCOPY LIBRARY COPY CTEST TEST_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

execute_process(COMMAND ${OBJCOPY} --strip-debug ${LIBRARY} ${COPY} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${OBJCOPY} --strip-debug failed (${rc}) on ${LIBRARY}")
endif()
execute_process(COMMAND ${CTEST} --test-dir ${TEST_DIR} --output-on-failure -V
  OUTPUT_VARIABLE output ERROR_VARIABLE output)
message("${output}")
if(NOT output MATCHES "abi\\.matches_baseline \\.*[ ]*\\*\\*\\*Skipped")
  message(FATAL_ERROR "abi.matches_baseline did not show as skipped on ${COPY}")
endif()
if(NOT output MATCHES "has no debug information")
  message(FATAL_ERROR "abi.matches_baseline gave no reason for skipping")
endif()
message(STATUS "abi.matches_baseline skips a library without debug information, and says why")

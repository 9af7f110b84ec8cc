# SPDX-License-Identifier: MIT
# Reads the coverage counters that the tests left under BUILD_DIR with gcovr
# and prints the line and branch figures of src/ (the library), tools/ (the
# programs) and both; BUILD_DIR/coverage/files.txt has them file by file.
# Branches that only exceptions take, and those of code that cannot run,
# are not counted. The counters of the tests' own objects are not read:
# the code of src/ and tools/ that the tests run is counted in the objects
# of the library and the programs. No figure is a threshold.
# Run as: cmake -DGCOVR= -DGCOV= -DSOURCE_DIR= -DBUILD_DIR= -P this
set(data ${BUILD_DIR}/coverage/coverage.json)
file(MAKE_DIRECTORY ${BUILD_DIR}/coverage)
cmake_host_system_information(RESULT jobs QUERY NUMBER_OF_LOGICAL_CORES)
execute_process(
  COMMAND ${GCOVR} --root ${SOURCE_DIR} --gcov-executable ${GCOV} -j ${jobs}
    --filter src/ --filter tools/
    --exclude-unreachable-branches --exclude-throw-branches
    --exclude-directories ${BUILD_DIR}/tests/
    --json ${data} ${BUILD_DIR}
  WORKING_DIRECTORY ${SOURCE_DIR}
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "gcovr failed (exit ${rc})")
endif()

foreach(part "src/" "tools/" "src/ and tools/")
  string(REPLACE " and " ";" filters "${part}")
  set(filter_args "")
  foreach(filter IN LISTS filters)
    list(APPEND filter_args --filter ${filter})
  endforeach()
  execute_process(
    COMMAND ${GCOVR} --root ${SOURCE_DIR} --add-tracefile ${data} ${filter_args}
      --print-summary --output ${BUILD_DIR}/coverage/files.txt
    WORKING_DIRECTORY ${SOURCE_DIR}
    OUTPUT_VARIABLE summary RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT summary MATCHES "lines: ([^\n]*)\n.*branches: ([^\n]*)")
    message(FATAL_ERROR "gcovr gave no summary of ${part} (exit ${rc}):\n${summary}")
  endif()
  message(STATUS "coverage of ${part}: lines ${CMAKE_MATCH_1}, branches ${CMAKE_MATCH_2}")
endforeach()

# SPDX-License-Identifier: MIT
# cmake -DSOURCE=DIR -DWORK=DIR -DGENERATOR=NAME -DMAKE_PROGRAM=PATH -P default_build_type.cmake
#
# Configures the project as a packager does, once for each case, and nothing
# more: given no build type, a build for one configuration is
# RelWithDebInfo, and configuring says so; a build type given, None
# included, on the command line or in the environment, stays as given.
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)

set(message "No build type given: building RelWithDebInfo")
# Each case: its name, its build type, whether the message is said, then
# the options that configuring gets, "-" for none.
set(cases
  "none given|RelWithDebInfo|1|-"
  "None|None|0|-DCMAKE_BUILD_TYPE=None"
  "from the environment|Release|0|CMAKE_BUILD_TYPE=Release")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 expected)
  list(GET fields 2 says)
  list(GET fields 3 given)
  set(options "")
  set(environment --unset=CMAKE_BUILD_TYPE)
  if(given MATCHES "^-D")
    set(options ${given})
  elseif(NOT given STREQUAL "-")
    set(environment ${given})
  endif()
  set(build ${WORK}/default_build_type)
  file(REMOVE_RECURSE ${build})
  run(OUTPUT out COMMAND ${CMAKE_COMMAND} -E env ${environment}
    ${CMAKE_COMMAND} -S ${SOURCE} -B ${build} -G ${GENERATOR}
      -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}
      -DBUILD_TESTING=OFF -DSNAG_BUILD_BENCH=OFF -DSNAG_BUILD_EXAMPLES=OFF ${options})
  file(STRINGS ${build}/CMakeCache.txt type REGEX "^CMAKE_BUILD_TYPE:")
  string(REGEX REPLACE "^[^=]*=" "" type "${type}")
  if(NOT type STREQUAL expected)
    message(FATAL_ERROR "${name}: the build type is '${type}', not ${expected}")
  endif()
  string(FIND "${out}" "${message}" said)
  if(says AND said EQUAL -1)
    message(FATAL_ERROR "${name}: configuring did not say '${message}':\n${out}")
  elseif(NOT says AND NOT said EQUAL -1)
    message(FATAL_ERROR "${name}: configuring said '${message}' for a given build type")
  endif()
endforeach()
file(REMOVE_RECURSE ${build})

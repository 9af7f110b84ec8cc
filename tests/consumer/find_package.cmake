# SPDX-License-Identifier: MIT
# Configures, builds and runs a C and a C++ CMake project that find the
# installed copy with find_package(snag CONFIG REQUIRED) and link snag::snag
# (the C one also snag::snag_static; the C++ one has a generated table).
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)

file(REAL_PATH ${PREFIX}/${LIBDIR}/cmake/snag installed)
foreach(language C CXX)
  set(build ${WORK}/find_package_${language})
  file(REMOVE_RECURSE ${build})
  consumer_configure(configure ${build} ${PREFIX} ${language})
  run(COMMAND ${configure} "-DSNAG_EMULATOR=${EMULATOR}" -DEXPECT_SNAG_GEN=${EXPECT_SNAG_GEN})
  run(COMMAND ${CMAKE_COMMAND} --build ${build})

  # The package found must be the one just installed.
  file(STRINGS ${build}/CMakeCache.txt found REGEX "^snag_DIR:")
  string(REGEX REPLACE "^[^=]*=" "" found "${found}")
  file(REAL_PATH ${found} found)
  if(NOT found STREQUAL installed)
    message(FATAL_ERROR "found the package in ${found}, not in ${installed}")
  endif()
endforeach()

expect_needed_by_c_example(${WORK}/find_package_C/usage-c)
expect_example_output(usage-c ${WORK}/find_package_C/usage-c)
expect_needed(${WORK}/find_package_C/usage-c-static libc.so.6)
expect_example_output(usage-c ${WORK}/find_package_C/usage-c-static)
expect_example_output(usage-cpp ${WORK}/find_package_CXX/usage-cpp)
if(EXPECT_SNAG_GEN)
  set(table_cpp ${WORK}/find_package_CXX/table-cpp)
  expect_example_output(table-cpp ${table_cpp})
  # Compiled as C++, the table's source still records its description.
  if(READS_BINARIES)
    run(OUTPUT explained COMMAND ${EMULATOR} ${PREFIX}/${BINDIR}/snag-code --binary ${table_cpp}
      1989849857)
    if(NOT explained STREQUAL "1989849857\tcopy\t1\tCOPY_NOT_READY\tDevice not ready\n")
      message(FATAL_ERROR "snag-code --binary ${table_cpp} 1989849857 printed [${explained}]")
    endif()
  endif()
endif()

# SPDX-License-Identifier: MIT
# Installs the build into a prefix of its own, moves that prefix elsewhere,
# and builds and runs the consumers against the moved copy, through
# pkg-config and through the CMake package: neither may remember where the
# tree was installed.
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)

set(installed ${WORK}/relocate/installed)
set(moved ${WORK}/relocate/moved)
file(REMOVE_RECURSE ${WORK}/relocate)
set(config "")
if(CONFIG)
  set(config --config ${CONFIG})
endif()
run(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${installed} ${config})
file(RENAME ${installed} ${moved})

run(OUTPUT cflags COMMAND ${CMAKE_COMMAND} -E env
  PKG_CONFIG_LIBDIR=${moved}/${LIBDIR}/pkgconfig --unset=PKG_CONFIG_PATH
  ${PKG_CONFIG} --cflags snag)
string(STRIP "${cflags}" cflags)
if(NOT cflags MATCHES "^-I(.*)$")
  message(FATAL_ERROR "pkg-config --cflags snag gives [${cflags}]")
endif()
file(REAL_PATH "${CMAKE_MATCH_1}" include_dir)
file(REAL_PATH ${moved}/${INCLUDEDIR} expected_include_dir)
if(NOT include_dir STREQUAL expected_include_dir)
  message(FATAL_ERROR "after the move pkg-config points at ${include_dir}, "
    "not ${expected_include_dir}")
endif()

# The everyday consumer tests, against the moved tree, in a directory of their own.
set(PREFIX ${moved})
set(WORK ${WORK}/relocate)
include(${CMAKE_CURRENT_LIST_DIR}/pkg_config.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/find_package.cmake)

# SPDX-License-Identifier: MIT
# Installs the build tree into PREFIX and checks what lands there.
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)

file(REMOVE_RECURSE ${PREFIX})
set(config "")
if(CONFIG)
  set(config --config ${CONFIG})
endif()
run(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX} ${config})

set(missing "")
foreach(file
    ${INCLUDEDIR}/snag.h
    ${INCLUDEDIR}/snag.hpp
    ${LIBDIR}/libsnag.a
    ${LIBDIR}/pkgconfig/snag.pc
    ${LIBDIR}/cmake/snag/snagConfig.cmake
    ${LIBDIR}/cmake/snag/snagConfigVersion.cmake
    ${LIBDIR}/cmake/snag/snagTargets.cmake
    ${MANDIR}/man3/snag.3)
  if(NOT EXISTS ${PREFIX}/${file})
    list(APPEND missing ${file})
  endif()
endforeach()
file(STRINGS ${EXPORTS} lines)
foreach(line IN LISTS lines)
  string(STRIP "${line}" name)
  if(name AND NOT name MATCHES "^#" AND NOT EXISTS ${PREFIX}/${MANDIR}/man3/${name}.3)
    list(APPEND missing ${MANDIR}/man3/${name}.3)
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "not installed: ${missing}")
endif()

# Link pages are symbolic links to a page beside them.
file(READ_SYMLINK ${PREFIX}/${MANDIR}/man3/et_list_lock.3 link)
if(NOT link STREQUAL "error_message.3")
  message(FATAL_ERROR "man3/et_list_lock.3 is not a symbolic link to error_message.3: [${link}]")
endif()

# snag.pc names no absolute prefix, so that the installed tree can move.
file(STRINGS ${PREFIX}/${LIBDIR}/pkgconfig/snag.pc prefix_line REGEX "^prefix=")
if(NOT prefix_line MATCHES "^prefix=\\$\\{pcfiledir\\}/")
  message(FATAL_ERROR "snag.pc has ${prefix_line}, not one relative to \${pcfiledir}")
endif()

set(lib ${PREFIX}/${LIBDIR})

# The development link and the SONAME link lead to the versioned file.
file(READ_SYMLINK ${lib}/libsnag.so development_link)
file(READ_SYMLINK ${lib}/libsnag.so.0 soname_link)
if(NOT development_link STREQUAL "libsnag.so.0" OR NOT soname_link STREQUAL "libsnag.so.${VERSION}"
   OR IS_SYMLINK ${lib}/libsnag.so.${VERSION})
  message(FATAL_ERROR "links: libsnag.so -> ${development_link}, libsnag.so.0 -> ${soname_link}")
endif()

expect_needed(${lib}/libsnag.so.0 libc.so.6)
run(OUTPUT dynamic COMMAND ${READELF} -d ${lib}/libsnag.so.0)
if(NOT dynamic MATCHES "\\(SONAME\\)[^\n]*\\[libsnag\\.so\\.0\\]")
  message(FATAL_ERROR "the installed library's SONAME is not libsnag.so.0:\n${dynamic}")
endif()
if(dynamic MATCHES "\\((RPATH|RUNPATH)\\)[^\n]*")
  message(FATAL_ERROR "the installed library keeps a search path: ${CMAKE_MATCH_0}")
endif()

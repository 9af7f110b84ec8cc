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

set(lib ${PREFIX}/${LIBDIR})
file(GLOB shared_objects ${lib}/libsnag.so*)
if(STATIC)
  if(NOT EXISTS ${lib}/libsnag.a OR shared_objects)
    message(FATAL_ERROR "a static build installs libsnag.a alone, found: ${shared_objects}")
  endif()
  return()
endif()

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

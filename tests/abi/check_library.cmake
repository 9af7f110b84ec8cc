# SPDX-License-Identifier: MIT
# Checks the built library's ABI: exactly the names of the exports list are
# exported, all in the one version node; the SONAME; the C library as the only
# dependency; no static constructors. Run as: cmake -DLIBRARY= -DEXPORTS= -DNM= -DREADELF= -P this
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/failures.cmake)
foreach(var LIBRARY EXPORTS NM READELF)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

set(failures "")

include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/exports.cmake)
snag_read_exports(${EXPORTS} expected)
list(SORT expected)

execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
  OUTPUT_VARIABLE nm_out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" nm_lines "${nm_out}")
set(actual "")
foreach(line IN LISTS nm_lines)
  if(line MATCHES "^[0-9a-f]+ A SNAG_0(@@SNAG_0)?$")
    continue() # the version node itself
  elseif(line MATCHES "^[0-9a-f]+ [A-Za-z] ([^@]+)@@SNAG_0$")
    list(APPEND actual ${CMAKE_MATCH_1})
  elseif(line)
    list(APPEND failures "exported outside the version node: ${line}")
  endif()
endforeach()
list(SORT actual)

set(missing ${expected})
list(REMOVE_ITEM missing ${actual})
set(extra ${actual})
list(REMOVE_ITEM extra ${expected})
if(missing)
  list(APPEND failures "listed but not exported: ${missing}")
endif()
if(extra)
  list(APPEND failures "exported but not listed: ${extra}")
endif()

# Nothing may run at load: compilers name the functions that run static
# constructors _GLOBAL__sub_I_*.
execute_process(COMMAND ${NM} ${LIBRARY} OUTPUT_VARIABLE all_symbols RESULT_VARIABLE rc)
string(REGEX MATCHALL "_GLOBAL__sub_I_[^\n]*" constructors "${all_symbols}")
if(constructors)
  list(APPEND failures "static constructors: ${constructors}")
endif()

execute_process(COMMAND ${READELF} -d ${LIBRARY} OUTPUT_VARIABLE dynamic RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${READELF} failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[([^]]*)\\]" needed_lines "${dynamic}")
foreach(line IN LISTS needed_lines)
  string(REGEX REPLACE ".*\\[(.*)\\]" "\\1" needed "${line}")
  # A sanitizer build links its runtime; no other dependency is allowed.
  if(NOT needed STREQUAL "libc.so.6" AND NOT needed MATCHES "^lib[a-z]+san\\.so")
    list(APPEND failures "depends on ${needed}")
  endif()
endforeach()
if(NOT dynamic MATCHES "\\(SONAME\\)[^\n]*\\[libsnag\\.so\\.0\\]")
  list(APPEND failures "SONAME is not libsnag.so.0")
endif()

snag_fail_on("ABI check of ${LIBRARY} failed" ${failures})
list(LENGTH actual count)
message(STATUS "ABI of ${LIBRARY}: ${count} names, SONAME libsnag.so.0, needs libc.so.6 alone")

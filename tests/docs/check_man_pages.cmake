# SPDX-License-Identifier: MIT
# Checks every page of a manual tree (man1/, man3/, ...; link pages
# included): mandoc's lint finds nothing at warning level or above, and
# neither mandoc nor groff sets any line wider than WIDTH columns, as a
# terminal of that width would show it (MANWIDTH).
# Run as: cmake -DMANDOC= -DGROFF= -DMAN_DIR= -DWIDTH= -P this
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/failures.cmake)
foreach(var MANDOC GROFF MAN_DIR WIDTH)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

file(GLOB pages ${MAN_DIR}/man*/*)
list(SORT pages)
if(NOT pages)
  message(FATAL_ERROR "no manual pages under ${MAN_DIR}")
endif()

set(failures "")
foreach(page IN LISTS pages)
  file(RELATIVE_PATH name ${MAN_DIR} ${page})
  execute_process(COMMAND ${MANDOC} -Tlint -Wwarning ${page}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT "${out}${err}" STREQUAL "")
    list(APPEND failures "${name}: mandoc -Tlint -Wwarning (exit ${rc}):\n${out}${err}")
  endif()

  # ASCII output, the input's UTF-8 characters transliterated: one byte a
  # column.
  execute_process(COMMAND ${MANDOC} -Kutf-8 -Tascii -Owidth=${WIDTH} ${page}
    OUTPUT_VARIABLE mandoc_text RESULT_VARIABLE mandoc_rc)
  execute_process(COMMAND ${GROFF} -k -t -man -Tascii -rLL=${WIDTH}n -P-cbou ${page}
    WORKING_DIRECTORY ${MAN_DIR} OUTPUT_VARIABLE groff_text RESULT_VARIABLE groff_rc)
  foreach(renderer mandoc groff)
    if(NOT ${renderer}_rc EQUAL 0)
      list(APPEND failures "${name}: ${renderer} failed (exit ${${renderer}_rc})")
      continue()
    endif()
    # mandoc marks bold and underlined characters by overstriking.
    string(ASCII 8 backspace)
    string(REGEX REPLACE ".${backspace}" "" text "${${renderer}_text}")
    # Semicolons would split a line, and brackets would join lines: CMake
    # does not split a list inside [ and ].
    string(REPLACE ";" "," text "${text}")
    string(REPLACE "[" "(" text "${text}")
    string(REPLACE "]" ")" text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    foreach(line IN LISTS lines)
      string(LENGTH "${line}" length)
      if(length GREATER WIDTH)
        string(STRIP "${line}" shown)
        list(APPEND failures "${name}: ${renderer} sets ${length} columns: ${shown}")
      endif()
    endforeach()
  endforeach()
endforeach()

snag_fail_on("manual pages at ${WIDTH} columns" ${failures})
list(LENGTH pages count)
message(STATUS "${count} manual pages: no lint warnings, no line over ${WIDTH} columns")

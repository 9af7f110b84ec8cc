# SPDX-License-Identifier: MIT
# The macros that compilers define with the headers of PROBE_C and
# PROBE_CXX included, in every mode of language_modes.cmake, against LIST,
# the names that snag-gen refuses (header_macros.inc, one C++ string literal
# a line). Names reserved for the compiler (two underscores, or an
# underscore and a capital) and snag.h's own (SNAG_) are left out: rules
# refuse them all.
#
# COMPILERS: C compiler|C++ compiler pairs, separated by commas.
# MODE=check fails, naming them, when a compiler defines a name that LIST
# lacks. MODE=write adds those names to LIST, keeping every name that it
# holds: a name that one compiler defined stays refused, since generated
# code must compile with every compiler, old ones too.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/language_modes.cmake)

# The names that one compiler defines in one mode.
function(macros_of compiler flags probe out)
  string(REPLACE "," ";" flags "${flags}")
  execute_process(
    COMMAND ${compiler} ${flags} -dM -E -I${INCLUDE} ${probe}
    OUTPUT_VARIABLE macros
    ERROR_VARIABLE errors
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${compiler} ${flags} -dM -E ${probe} failed:\n${errors}")
  endif()
  string(REGEX MATCHALL "#define [A-Za-z_][A-Za-z0-9_]*" defines "${macros}")
  set(names "")
  foreach(define IN LISTS defines)
    string(SUBSTRING "${define}" 8 -1 name)
    if(NOT name MATCHES "^_[A-Z]|__|^SNAG_")
      list(APPEND names "${name}")
    endif()
  endforeach()
  list(LENGTH names count)
  if(count LESS 100)
    message(FATAL_ERROR "${compiler} ${flags} gave only ${count} macros: the probe did not run as meant")
  endif()
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

file(STRINGS ${LIST} lines REGEX "^\"[A-Za-z0-9_]+\",$")
set(listed "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^\"(.*)\",$" "\\1" name "${line}")
  list(APPEND listed "${name}")
endforeach()

string(REPLACE "," ";" pairs "${COMPILERS}")
set(missing "")
foreach(pair IN LISTS pairs)
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 c_compiler)
  list(GET pair 1 cxx_compiler)
  foreach(mode IN LISTS SNAG_GENERATED_CODE_MODES)
    string(REPLACE "|" ";" mode "${mode}")
    list(GET mode 0 language)
    list(GET mode 1 flags)
    if(language STREQUAL "C")
      macros_of(${c_compiler} "${flags}" ${PROBE_C} names)
    else()
      macros_of(${cxx_compiler} "${flags}" ${PROBE_CXX} names)
    endif()
    foreach(name IN LISTS names)
      if(NOT name IN_LIST listed AND NOT name IN_LIST missing)
        list(APPEND missing "${name}")
        if(MODE STREQUAL "check")
          string(REPLACE "," " " shown_flags "${flags}")
          message(STATUS "${name}: not listed; ${c_compiler} or ${cxx_compiler} defines it with ${shown_flags}")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(MODE STREQUAL "check")
  if(missing)
    list(JOIN missing " " missing)
    message(FATAL_ERROR "${LIST} lacks macros that the compilers define: ${missing}\n"
      "snag-gen would take them as identifiers, and the generated code would define "
      "them again. Add them with `cmake --build <build dir> --target header-macros` "
      "and commit the list.")
  endif()
  message(STATUS "${LIST} holds every macro of the compilers")
elseif(MODE STREQUAL "write")
  list(APPEND listed ${missing})
  list(REMOVE_DUPLICATES listed)
  list(SORT listed)
  string(CONCAT text "// SPDX-License-Identifier: MIT\n"
    "// The macros of the headers that programs include before generated code, as\n"
    "// GCC and Clang define them in every mode of language_modes.cmake: names\n"
    "// that snag-gen refuses. `cmake --build <build dir> --target header-macros`\n"
    "// adds what the compilers of that build define (see CONTRIBUTING.md).\n")
  foreach(name IN LISTS listed)
    string(APPEND text "\"${name}\",\n")
  endforeach()
  file(WRITE ${LIST} "${text}")
  list(LENGTH missing added)
  message(STATUS "added ${added} names to ${LIST}")
else()
  message(FATAL_ERROR "MODE is check or write, not ${MODE}")
endif()

# SPDX-License-Identifier: MIT
# Writes OUTPUT: snag.h's own names, which no identifier of a description may
# take, as one C++ string literal a line: every name of EXPORTS (the library's
# exports list) and the types that HEADER declares, its struct tags and
# typedef names. Run as:
#   cmake -DEXPORTS=exports.list -DHEADER=snag.h -DOUTPUT=file -P library_names.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/exports.cmake)
snag_read_exports(${EXPORTS} names)

file(READ ${HEADER} header)
# A semicolon would split the matches as CMake lists.
string(REPLACE ";" "@" header "${header}")
# struct error_table {
string(REGEX MATCHALL "struct [A-Za-z_][A-Za-z0-9_]* {" tags "${header}")
# typedef int64_t error_code;  typedef void (*reporter_proc)(...);
string(REGEX MATCHALL "typedef [^@(]* [A-Za-z_][A-Za-z0-9_]*@" plain_typedefs "${header}")
string(REGEX MATCHALL "typedef [^@(]*\\(\\*[A-Za-z_][A-Za-z0-9_]*\\)" pointer_typedefs "${header}")
if(NOT tags OR NOT plain_typedefs OR NOT pointer_typedefs)
  message(FATAL_ERROR "${HEADER}: found no struct tag, plain typedef or function pointer type")
endif()
foreach(declaration IN LISTS tags plain_typedefs pointer_typedefs)
  string(REGEX MATCH "([A-Za-z_][A-Za-z0-9_]*)( {|@|\\))$" ignored "${declaration}")
  list(APPEND names ${CMAKE_MATCH_1})
endforeach()

list(REMOVE_DUPLICATES names)
list(SORT names)
set(text "")
foreach(name IN LISTS names)
  string(APPEND text "\"${name}\",\n")
endforeach()
file(CONFIGURE OUTPUT ${OUTPUT} CONTENT "${text}")

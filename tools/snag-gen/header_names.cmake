# SPDX-License-Identifier: MIT
# The names that compilers declare with the headers of PROBE_C and PROBE_CXX
# included, in every mode of language_modes.cmake, against LIST, the names of
# that KIND that snag-gen refuses (one C++ string literal a line):
#   KIND=macros: the macros they define (header_macros.inc);
#   KIND=types: the type names they declare with typedef or an alias, at file
#     scope and, in C++, in namespace std (header_types.inc), the latter
#     listed as std::NAME.
# Names reserved for the compiler (two underscores, or an underscore and a
# capital) and snag.h's own macros (SNAG_) are left out: rules refuse them
# all.
#
# COMPILERS: C compiler|C++ compiler pairs, separated by commas.
# MODE=check fails, naming them, when a compiler declares a name that LIST
# lacks. MODE=write adds those names to LIST, keeping every name that it
# holds: a name that one compiler declared stays refused, since generated
# code must compile with every compiler, old ones too. MODE=print writes to
# OUTPUT the names that one COMPILER declares with FLAGS (commas between
# them) for LANGUAGE (C or CXX), a line each: the compile test uses each
# type there.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/language_modes.cmake)

function(run_compiler compiler flags probe mode out)
  string(REPLACE "," ";" flags "${flags}")
  execute_process(
    COMMAND ${compiler} ${flags} ${mode} -I${INCLUDE} ${probe}
    OUTPUT_VARIABLE text
    ERROR_VARIABLE errors
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    list(JOIN flags " " flags)
    message(FATAL_ERROR "${compiler} ${flags} ${mode} ${probe} failed:\n${errors}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The names that a rule does not refuse already, of which one compiler in one
# mode must give at least `least`, or the probe did not run as meant.
function(public_names names least what out)
  list(FILTER names EXCLUDE REGEX "^_[A-Z]|__|^SNAG_")
  list(REMOVE_DUPLICATES names)
  list(LENGTH names count)
  if(count LESS least)
    message(FATAL_ERROR "${compiler} ${flags} gave only ${count} ${what}: the probe did not run as meant")
  endif()
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

# The macros that one compiler defines in one mode.
function(macros_of compiler flags probe out)
  run_compiler(${compiler} "${flags}" ${probe} "-dM;-E" macros)
  string(REGEX MATCHALL "#define [A-Za-z_][A-Za-z0-9_]*" defines "${macros}")
  set(names "")
  foreach(define IN LISTS defines)
    string(SUBSTRING "${define}" 8 -1 name)
    list(APPEND names "${name}")
  endforeach()
  public_names("${names}" 100 macros names)
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

# The type names declared at the outermost level of the preprocessed text,
# once the braces of the blocks in opened (a regular expression) are taken
# away: what is left inside any other braces is a member, a local or in
# another namespace, and goes.
function(outer_type_names text opened out)
  string(REGEX REPLACE "${opened}" " " text "${text}")
  set(before "")
  while(NOT before STREQUAL text)
    set(before "${text}")
    string(REGEX REPLACE "{[^{}]*}" " % " text "${text}")
  endwhile()
  set(names "")
  # typedef struct { ... } div_t;  typedef void (*name)(int);
  string(REGEX MATCHALL "typedef [^@{}%]*(%[^@{}%]*)?@" typedefs "${text}")
  foreach(typedef IN LISTS typedefs)
    string(REGEX REPLACE "\\[[^]]*\\]" "" typedef "${typedef}")
    if(typedef MATCHES "\\( *\\* *([A-Za-z_][A-Za-z0-9_]*) *\\)")
      list(APPEND names ${CMAKE_MATCH_1})
    elseif(typedef MATCHES "([A-Za-z_][A-Za-z0-9_]*) *@$")
      list(APPEND names ${CMAKE_MATCH_1})
    endif()
  endforeach()
  # using name = type; but no alias template, whose using follows a >
  string(REGEX MATCHALL "[^ ] *using [A-Za-z_][A-Za-z0-9_]* *=" aliases "${text}")
  foreach(alias IN LISTS aliases)
    if(NOT alias MATCHES "^>" AND alias MATCHES "using ([A-Za-z_][A-Za-z0-9_]*)")
      list(APPEND names ${CMAKE_MATCH_1})
    endif()
  endforeach()
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

# The type names that one compiler declares in one mode; in C++, those of
# namespace std alone as std::NAME.
function(types_of compiler flags probe language out)
  run_compiler(${compiler} "${flags}" ${probe} "-E;-P" text)
  # A semicolon would split the matches as CMake lists; attributes hold
  # parentheses that would hide a declarator.
  string(REPLACE ";" "@" text "${text}")
  string(REPLACE "\n" " " text "${text}")
  string(REGEX REPLACE "__attribute__ *\\(\\(([^()]|\\([^()]*\\))*\\)\\)" " " text "${text}")
  set(linkage "extern \"C\\+*\" *{")
  outer_type_names("${text}" "${linkage}" names)
  if(language STREQUAL "CXX")
    outer_type_names("${text}" "${linkage}|namespace std *{|inline namespace __cxx11 *{" in_std)
    foreach(name IN LISTS in_std)
      if(NOT name IN_LIST names)
        list(APPEND names "std::${name}")
      endif()
    endforeach()
  endif()
  public_names("${names}" 10 "type names" names)
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

function(names_of compiler flags language out)
  if(language STREQUAL "C")
    set(probe ${PROBE_C})
  else()
    set(probe ${PROBE_CXX})
  endif()
  if(KIND STREQUAL "macros")
    macros_of(${compiler} "${flags}" ${probe} names)
  elseif(KIND STREQUAL "types")
    types_of(${compiler} "${flags}" ${probe} ${language} names)
  else()
    message(FATAL_ERROR "KIND is macros or types, not ${KIND}")
  endif()
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

if(MODE STREQUAL "print")
  names_of(${COMPILER} "${FLAGS}" ${LANGUAGE} names)
  list(JOIN names "\n" text)
  file(WRITE ${OUTPUT} "${text}\n")
  return()
endif()

file(STRINGS ${LIST} lines REGEX "^\"[A-Za-z0-9_:]+\",$")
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
      names_of(${c_compiler} "${flags}" C names)
    else()
      names_of(${cxx_compiler} "${flags}" CXX names)
    endif()
    foreach(name IN LISTS names)
      if(NOT name IN_LIST listed AND NOT name IN_LIST missing)
        list(APPEND missing "${name}")
        if(MODE STREQUAL "check")
          string(REPLACE "," " " shown_flags "${flags}")
          message(STATUS "${name}: not listed; ${c_compiler} or ${cxx_compiler} declares it with ${shown_flags}")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(KIND STREQUAL "macros")
  string(CONCAT heading
    "// The macros of the headers that programs include before generated code, as\n"
    "// GCC and Clang define them in every mode of language_modes.cmake: names\n"
    "// that snag-gen refuses. `cmake --build <build dir> --target header-names`\n"
    "// adds what the compilers of that build define (see CONTRIBUTING.md).\n")
else()
  string(CONCAT heading
    "// The type names of the headers that programs include before generated\n"
    "// code, at file scope and in namespace std (std::NAME), as GCC and Clang\n"
    "// declare them in every mode of language_modes.cmake: names that snag-gen\n"
    "// refuses. `cmake --build <build dir> --target header-names` adds what the\n"
    "// compilers of that build declare (see CONTRIBUTING.md).\n")
endif()
if(MODE STREQUAL "check")
  if(missing)
    list(JOIN missing " " missing)
    message(FATAL_ERROR "${LIST} lacks ${KIND} that the compilers declare: ${missing}\n"
      "snag-gen would take them as identifiers, and the generated code would make "
      "them macros. Add them with `cmake --build <build dir> --target header-names` "
      "and commit the list.")
  endif()
  message(STATUS "${LIST} holds every name of the compilers' ${KIND}")
elseif(MODE STREQUAL "write")
  list(APPEND listed ${missing})
  list(REMOVE_DUPLICATES listed)
  list(SORT listed)
  string(CONCAT text "// SPDX-License-Identifier: MIT\n" "${heading}")
  foreach(name IN LISTS listed)
    string(APPEND text "\"${name}\",\n")
  endforeach()
  file(WRITE ${LIST} "${text}")
  list(LENGTH missing added)
  message(STATUS "added ${added} names to ${LIST}")
else()
  message(FATAL_ERROR "MODE is check, write or print, not ${MODE}")
endif()

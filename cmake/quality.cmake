# SPDX-License-Identifier: MIT
# Static analysis. With SNAG_CLANG_TIDY the library's own sources go through
# clang-tidy (checks in the root .clang-tidy) as they compile, and any finding
# fails the build. The target check-format checks every C and C++ source of
# the tree against .clang-format and changes none.
option(SNAG_CLANG_TIDY "Run clang-tidy over the library's sources while building" OFF)

# snag_find_llvm_tool(VAR TOOL [REQUIRED]): a build with clang takes the tool
# of that clang's version, so that clang-tidy reads the sources as the
# compiler does; otherwise, and when there is none, the unversioned one.
function(snag_find_llvm_tool var tool)
  set(names ${tool})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    string(REGEX MATCH "^[0-9]+" major "${CMAKE_CXX_COMPILER_VERSION}")
    list(PREPEND names ${tool}-${major})
  endif()
  find_program(${var} NAMES ${names} ${ARGN})
endfunction()

if(SNAG_CLANG_TIDY)
  snag_find_llvm_tool(SNAG_CLANG_TIDY_PROGRAM clang-tidy REQUIRED)
  set_target_properties(snag_objects PROPERTIES
    CXX_CLANG_TIDY "${SNAG_CLANG_TIDY_PROGRAM};--quiet;--warnings-as-errors=*")
endif()

snag_find_llvm_tool(SNAG_CLANG_FORMAT clang-format)
add_custom_target(check-format
  COMMAND ${CMAKE_COMMAND} -DCLANG_FORMAT=${SNAG_CLANG_FORMAT} -DROOT=${PROJECT_SOURCE_DIR}
    -P ${CMAKE_CURRENT_LIST_DIR}/check_format.cmake
  VERBATIM)

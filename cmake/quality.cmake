# SPDX-License-Identifier: MIT
# Static analysis. With SNAG_CLANG_TIDY the library's own sources go through
# clang-tidy (checks in the root .clang-tidy) as they compile, and any finding
# fails the build. The target check-format checks every C and C++ source of
# the tree against .clang-format and changes none.
option(SNAG_CLANG_TIDY "Run clang-tidy over the library's sources while building" OFF)
if(SNAG_CLANG_TIDY)
  find_program(SNAG_CLANG_TIDY_PROGRAM NAMES clang-tidy-14 clang-tidy REQUIRED)
  set_target_properties(snag PROPERTIES
    CXX_CLANG_TIDY "${SNAG_CLANG_TIDY_PROGRAM};--quiet;--warnings-as-errors=*")
endif()

find_program(SNAG_CLANG_FORMAT NAMES clang-format-14 clang-format)
add_custom_target(check-format
  COMMAND ${CMAKE_COMMAND} -DCLANG_FORMAT=${SNAG_CLANG_FORMAT} -DROOT=${PROJECT_SOURCE_DIR}
    -P ${CMAKE_CURRENT_LIST_DIR}/check_format.cmake
  VERBATIM)

include(${PROJECT_SOURCE_DIR}/tools/model/model.cmake)

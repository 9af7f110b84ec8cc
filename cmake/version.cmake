# SPDX-License-Identifier: MIT
# snag.h carries the release number as macros of its own, so that the header
# stays one self-contained file (the tools and tests of this tree include it
# straight from include/). The configure step fails when they drift from
# project(VERSION), so the number is still kept in one place.
get_target_property(snag_header_dir snag_headers HEADER_DIRS)
set(snag_header ${snag_header_dir}/snag.h)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${snag_header})
file(STRINGS ${snag_header} snag_version_lines REGEX "^#define SNAG_VERSION_")

set(snag_version_mismatches "")
foreach(part MAJOR MINOR PATCH)
  set(expected ${PROJECT_VERSION_${part}})
  if(NOT snag_version_lines MATCHES "#define SNAG_VERSION_${part} ([0-9]+)")
    list(APPEND snag_version_mismatches "SNAG_VERSION_${part} is missing")
  elseif(NOT CMAKE_MATCH_1 STREQUAL expected)
    list(APPEND snag_version_mismatches "SNAG_VERSION_${part} is ${CMAKE_MATCH_1}, not ${expected}")
  endif()
endforeach()
if(NOT snag_version_lines MATCHES "#define SNAG_VERSION_STRING \"([^\"]*)\"")
  list(APPEND snag_version_mismatches "SNAG_VERSION_STRING is missing")
elseif(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  list(APPEND snag_version_mismatches "SNAG_VERSION_STRING is \"${CMAKE_MATCH_1}\", not \"${PROJECT_VERSION}\"")
endif()
if(snag_version_mismatches)
  string(REPLACE ";" "\n  " text "${snag_version_mismatches}")
  message(FATAL_ERROR "include/snag.h does not carry the release number ${PROJECT_VERSION} "
    "of project(VERSION):\n  ${text}\nChange the macros in include/snag.h to match.")
endif()

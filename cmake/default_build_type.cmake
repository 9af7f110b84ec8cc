# SPDX-License-Identifier: MIT
# Included before project(). A single-configuration build given no build
# type would compile without optimisation: it builds RelWithDebInfo, and
# says so. A build type given, None included (which distributions' tools
# pass, to build with their own flags alone), stays as given.
get_property(snag_multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
if(NOT snag_multi_config AND NOT DEFINED CMAKE_BUILD_TYPE AND NOT DEFINED ENV{CMAKE_BUILD_TYPE})
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING
    "The build type: Debug, Release, RelWithDebInfo, MinSizeRel or None (the flags given alone)")
  message(STATUS "No build type given: building RelWithDebInfo (-DCMAKE_BUILD_TYPE=None for none)")
endif()

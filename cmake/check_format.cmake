# SPDX-License-Identifier: MIT
# Checks every C and C++ source of the tree against .clang-format, changing
# none. Run as: cmake -DCLANG_FORMAT= -DROOT= -P this
if(NOT CLANG_FORMAT)
  message(FATAL_ERROR "clang-format was not found")
endif()

set(patterns "")
foreach(directory include src tests examples bench tools)
  foreach(extension c cc cpp h hpp)
    list(APPEND patterns ${ROOT}/${directory}/*.${extension})
  endforeach()
endforeach()
file(GLOB_RECURSE sources ${patterns})
# Golden files hold a tool's output byte for byte; their layout is the tool's.
list(FILTER sources EXCLUDE REGEX "/golden/")
list(SORT sources)
list(LENGTH sources count)
if(count EQUAL 0)
  message(FATAL_ERROR "no sources found under ${ROOT}")
endif()

execute_process(COMMAND ${CLANG_FORMAT} --dry-run --Werror ${sources}
  WORKING_DIRECTORY ${ROOT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "clang-format: the files above differ from .clang-format; "
    "run clang-format -i on them")
endif()
message(STATUS "clang-format: ${count} sources match .clang-format")

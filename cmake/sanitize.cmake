# SPDX-License-Identifier: MIT
# SNAG_SANITIZE names the sanitizers of a build as -fsanitize= takes them
# (address,undefined; thread; fuzzer-no-link,address,undefined). This file
# alone turns that into flags. They go into CMAKE_<LANG>_FLAGS, not onto
# targets, because the consumer tests hand those on to the programs they
# build against this build's library, which must carry the same runtime.
set(SNAG_SANITIZE "" CACHE STRING "Sanitizers to build with, as -fsanitize= takes them; empty for none")
if(SNAG_SANITIZE)
  string(REPLACE "," ";" snag_sanitizers "${SNAG_SANITIZE}")

  # Under ThreadSanitizer the tests that race threads, and a fuzzer's
  # inputs per second, are slow enough unoptimised to matter. Under
  # AddressSanitizer and UndefinedBehaviorSanitizer alone the suite takes
  # about 1.4 times as long unoptimised, but the build takes less than half
  # as long, which more than makes up for it (on two cores the gate takes
  # 155 s instead of 197), and nothing is optimised away from the checks.
  set(snag_sanitize_flags "")
  if("thread" IN_LIST snag_sanitizers OR "fuzzer-no-link" IN_LIST snag_sanitizers)
    list(APPEND snag_sanitize_flags -O1)
  endif()
  if("address" IN_LIST snag_sanitizers)
    # Whole stacks in the reports.
    list(APPEND snag_sanitize_flags -fno-omit-frame-pointer)
  endif()
  list(APPEND snag_sanitize_flags -fsanitize=${SNAG_SANITIZE})
  set(snag_sanitize_cxx_flags ${snag_sanitize_flags})
  if("undefined" IN_LIST snag_sanitizers)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
      # clang checks, in C++, the type of each function called through a
      # pointer; its handler lives in the C++ part of the runtime, which a C
      # program that links the library does not get.
      list(APPEND snag_sanitize_cxx_flags -fno-sanitize=function)
    endif()
    # The first finding ends the program, so no test passes over one.
    list(APPEND snag_sanitize_flags -fno-sanitize-recover=all)
    list(APPEND snag_sanitize_cxx_flags -fno-sanitize-recover=all)
  endif()

  # fuzzer-no-link only instruments; the fuzz targets link libFuzzer
  # themselves.
  set(snag_sanitize_link_list ${snag_sanitizers})
  list(REMOVE_ITEM snag_sanitize_link_list fuzzer-no-link)
  list(JOIN snag_sanitize_link_list "," snag_sanitize_link)

  list(JOIN snag_sanitize_flags " " snag_sanitize_flags)
  list(JOIN snag_sanitize_cxx_flags " " snag_sanitize_cxx_flags)
  string(STRIP "${CMAKE_C_FLAGS} ${snag_sanitize_flags}" CMAKE_C_FLAGS)
  string(STRIP "${CMAKE_CXX_FLAGS} ${snag_sanitize_cxx_flags}" CMAKE_CXX_FLAGS)
  foreach(kind EXE SHARED MODULE)
    string(STRIP "${CMAKE_${kind}_LINKER_FLAGS} -fsanitize=${snag_sanitize_link}" CMAKE_${kind}_LINKER_FLAGS)
  endforeach()
endif()

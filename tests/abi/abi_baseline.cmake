# SPDX-License-Identifier: MIT
# The stored description of libsnag.so.0's ABI: the types of the exported
# names, the layouts of the records they reach and the symbol versions, as
# abidw writes them from the library's debug information.
#
#   cmake -DMODE=write   -DABIDW=   -DREADELF= -DLIBRARY= -DHEADERS= -DEXPORTS= -DBASELINE=
#         -DSOURCE_DIR= -P this
#   cmake -DMODE=compare -DABIDIFF= -DREADELF= -DLIBRARY= -DHEADERS= -DEXPORTS= -DBASELINE= -P this
#
# Both read the library with --exported-interfaces-only. Without it abidw
# meets an exported function first as the bare declaration that a calling
# translation unit carries (error_message in report/default_reporter.cpp,
# whose path sorts before tables/lookup.cpp); it keeps that description,
# which has no address and so no ELF symbol, and a change to the function's
# type then goes unseen. With the option only descriptions of exported
# definitions are read.
foreach(var MODE READELF LIBRARY HEADERS EXPORTS BASELINE)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()
# Only the types of the public headers count.
set(read_options --exported-interfaces-only --drop-private-types)

# The types come from the debug information. Without it a comparison is
# skipped (the test's SKIP_REGULAR_EXPRESSION matches the words "has no
# debug information") and a description cannot be written.
execute_process(COMMAND ${READELF} -S ${LIBRARY} OUTPUT_VARIABLE sections)
if(NOT sections MATCHES "\\.debug_info")
  set(no_debug_info "${LIBRARY} has no debug information, which the ABI check reads: "
    "build with -g (CMAKE_BUILD_TYPE RelWithDebInfo or Debug) to run it")
  if(MODE STREQUAL "compare")
    message(STATUS "skipped: " ${no_debug_info})
    return()
  endif()
  message(FATAL_ERROR ${no_debug_info})
endif()

# Fails unless the description gives every name of the exports list its
# type: a name described by a bare declaration has no symbol id.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/exports.cmake)
function(expect_every_export_described description)
  snag_read_exports(${EXPORTS} names)
  set(undescribed "")
  foreach(name IN LISTS names)
    if(NOT description MATCHES "elf-symbol-id='${name}@@")
      list(APPEND undescribed ${name})
    endif()
  endforeach()
  if(undescribed)
    message(FATAL_ERROR "the ABI description has no typed entry for: ${undescribed}")
  endif()
endfunction()

if(MODE STREQUAL "write")
  execute_process(COMMAND ${ABIDW} ${read_options} --headers-dir ${HEADERS}
      --no-corpus-path --no-comp-dir-path --no-show-locs --type-id-style hash ${LIBRARY}
    OUTPUT_VARIABLE description RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "abidw failed (${rc}) on ${LIBRARY}:\n${err}")
  endif()
  # Translation units are named relative to the source tree, so that the
  # file does not change with the checkout it was made in.
  string(REPLACE "path='${SOURCE_DIR}/" "path='" description "${description}")
  expect_every_export_described("${description}")
  file(WRITE ${BASELINE} "${description}")
  message(STATUS "wrote ${BASELINE}")
elseif(MODE STREQUAL "compare")
  file(READ ${BASELINE} description)
  expect_every_export_described("${description}")
  execute_process(COMMAND ${ABIDIFF} ${read_options} --headers-dir2 ${HEADERS}
      ${BASELINE} ${LIBRARY}
    OUTPUT_VARIABLE report ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the ABI of ${LIBRARY} differs from ${BASELINE} "
      "(abidiff exit ${rc}):\n${report}${err}\n"
      "If the change is intended, refresh the baseline with "
      "`cmake --build <build dir> --target abi-baseline` and commit it; "
      "an incompatible change needs a new SONAME as well.")
  endif()
  message(STATUS "ABI of ${LIBRARY} matches ${BASELINE}")
else()
  message(FATAL_ERROR "MODE is write or compare, not ${MODE}")
endif()

# SPDX-License-Identifier: MIT
# Fails unless every name of the exports list has a manual page in man3/.
# Run as: cmake -DEXPORTS= -DMAN3= -P this
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/exports.cmake)
snag_read_exports(${EXPORTS} names)
set(missing "")
foreach(name IN LISTS names)
  if(NOT EXISTS ${MAN3}/${name}.3)
    list(APPEND missing ${name})
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "exported but without a manual page: ${missing}")
endif()

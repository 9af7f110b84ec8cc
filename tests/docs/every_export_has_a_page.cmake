# SPDX-License-Identifier: MIT
# Fails unless every name of the exports list has a manual page in man3/.
# Run as: cmake -DEXPORTS= -DMAN3= -P this
file(STRINGS ${EXPORTS} lines)
set(missing "")
foreach(line IN LISTS lines)
  string(STRIP "${line}" name)
  if(name AND NOT name MATCHES "^#" AND NOT EXISTS ${MAN3}/${name}.3)
    list(APPEND missing ${name})
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "exported but without a manual page: ${missing}")
endif()

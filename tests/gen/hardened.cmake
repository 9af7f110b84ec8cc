# SPDX-License-Identifier: MIT
# Fails unless PROGRAM is position-independent (type DYN), has a read-only
# relocation segment (GNU_RELRO) and binds every symbol at start (BIND_NOW).
execute_process(COMMAND ${READELF} -h -l -d ${PROGRAM}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${READELF} failed on ${PROGRAM}: ${err}")
endif()
set(missing "")
if(NOT out MATCHES "Type:[ ]+DYN")
  list(APPEND missing "PIE (type DYN)")
endif()
if(NOT out MATCHES "GNU_RELRO")
  list(APPEND missing "GNU_RELRO")
endif()
if(NOT out MATCHES "\\(BIND_NOW\\)|\\(FLAGS\\)[^\n]*BIND_NOW|\\(FLAGS_1\\)[^\n]*NOW")
  list(APPEND missing "BIND_NOW")
endif()
if(missing)
  message(FATAL_ERROR "${PROGRAM} lacks: ${missing}")
endif()

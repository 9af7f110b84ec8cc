# SPDX-License-Identifier: MIT
# Writes the first three quarters of OBJECT to OUTPUT: an ELF file whose
# section headers, at its end, are cut off.
file(SIZE ${OBJECT} size)
math(EXPR kept "${size} * 3 / 4")
execute_process(COMMAND head -c ${kept} ${OBJECT} OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cannot cut ${OBJECT} short")
endif()

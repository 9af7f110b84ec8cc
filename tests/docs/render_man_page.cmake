# SPDX-License-Identifier: MIT
# Renders one manual page as man does for a terminal (link pages through
# soelim, tables through tbl) and fails on any warning or error.
# Run as: cmake -DGROFF= -DPAGE=man<section>/<page> -P this, in the directory
# that holds man1/ and man3/.
execute_process(COMMAND ${GROFF} -s -t -man -Tutf8 -ww -z ${PAGE}
  RESULT_VARIABLE rc ERROR_VARIABLE diagnostics)
if(NOT rc EQUAL 0 OR NOT diagnostics STREQUAL "")
  message(FATAL_ERROR "${PAGE} does not render cleanly (exit ${rc}):\n${diagnostics}")
endif()

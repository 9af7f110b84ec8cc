# SPDX-License-Identifier: MIT
# snag_fail_on(HEADING FAILURE...): for the checks run as scripts. With any
# failure given, stops with HEADING and one failure a line; with none, does
# nothing.
function(snag_fail_on heading)
  if(ARGN)
    string(REPLACE ";" "\n  " text "${ARGN}")
    message(FATAL_ERROR "${heading}:\n  ${text}")
  endif()
endfunction()

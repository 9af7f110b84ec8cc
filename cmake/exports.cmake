# SPDX-License-Identifier: MIT
# snag_read_exports(FILE OUT_VAR): the names of an exports list, one a line
# there, blank lines and "#" comments passed over, as a CMake list in OUT_VAR.
# The build writes the linker's version script from it, and the ABI and
# manual checks compare with it; both include this file, the checks in
# script mode.
function(snag_read_exports file out_var)
  file(STRINGS ${file} lines)
  set(names "")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(line AND NOT line MATCHES "^#")
      list(APPEND names ${line})
    endif()
  endforeach()
  set(${out_var} ${names} PARENT_SCOPE)
endfunction()

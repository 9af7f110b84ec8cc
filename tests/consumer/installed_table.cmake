# SPDX-License-Identifier: MIT
# A consumer installs its program and the description of its table into the
# prefix where snag is installed; the installed snag-code then explains the
# program's codes from it, and still does once the prefix has moved.
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)

set(prefix ${WORK}/table_prefix)
set(moved ${WORK}/table_prefix_moved)
set(build ${WORK}/installed_table)
file(REMOVE_RECURSE ${prefix} ${moved} ${build})
run(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

set(tables ${DATADIR}/snag/tables)
if(EXISTS ${prefix}/${tables})
  message(FATAL_ERROR "snag alone installs ${tables}, though it has no table")
endif()

consumer_configure(configure ${build} ${prefix} C)
run(COMMAND ${configure} "-DSNAG_EMULATOR=${EMULATOR}" -DCMAKE_INSTALL_PREFIX=${prefix}
  -DSNAG_CONSUMER_INSTALL_TABLE=ON)
run(COMMAND ${CMAKE_COMMAND} --build ${build})
run(COMMAND ${CMAKE_COMMAND} --install ${build})
if(NOT EXISTS ${prefix}/${tables}/copy.errors)
  message(FATAL_ERROR "the consumer's description is not in ${prefix}/${tables}")
endif()
# Its manual page beside it, in the section that its name gives.
set(page ${prefix}/${MANDIR}/man7/copy-errors.7)
if(NOT EXISTS ${page})
  message(FATAL_ERROR "the consumer's manual page is not ${page}")
endif()
file(READ ${page} contents)
if(NOT contents MATCHES "\n\\.TH COPY\\\\-ERRORS 7 [0-9-]+ \"[^\"]*\" \"Error codes\"\n")
  message(FATAL_ERROR "${page} has no header of copy-errors(7):\n${contents}")
endif()

# The code of COPY_DISK_FULL, the first entry, is the table's base.
function(expect_explained snag_code)
  set(code_command ${CMAKE_COMMAND} -E env --unset=SNAG_ERRORS_PATH ${EMULATOR} ${snag_code})
  run(OUTPUT base COMMAND ${code_command} --name copy)
  string(REGEX REPLACE "^copy\t([0-9]+)\t.*" "\\1" base "${base}")
  run(OUTPUT explained COMMAND ${code_command} ${base})
  if(NOT explained STREQUAL "${base}\tcopy\t0\tCOPY_DISK_FULL\tDisk full\n")
    message(FATAL_ERROR "${snag_code} ${base} printed [${explained}]")
  endif()
endfunction()

expect_explained(${prefix}/${BINDIR}/snag-code)
file(RENAME ${prefix} ${moved})
expect_explained(${moved}/${BINDIR}/snag-code)

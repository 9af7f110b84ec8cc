# SPDX-License-Identifier: MIT
# snag-gen's manual page of DESCRIPTION renders without a warning in mandoc
# and groff, as man shows it, and its text holds EXPECTED (pieces separated
# by |, blanks counted as one) in that order.
# Run as: cmake -DSNAG_GEN= [-DEMULATOR=] -DDESCRIPTION= -DWORK= -DMANDOC= -DGROFF= -DEXPECTED= -P this
foreach(variable SNAG_GEN DESCRIPTION WORK MANDOC GROFF EXPECTED)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "${variable} is not set")
  endif()
endforeach()
separate_arguments(EMULATOR UNIX_COMMAND "${EMULATOR}")
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(page ${WORK}/page.7)
execute_process(COMMAND ${EMULATOR} ${SNAG_GEN} ${DESCRIPTION} -o ${WORK} --man ${page}
  RESULT_VARIABLE status ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "snag-gen failed (${status}): ${err}")
endif()

execute_process(COMMAND ${MANDOC} -Tlint -Wwarning ${page}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT "${out}${err}" STREQUAL "")
  message(FATAL_ERROR "mandoc -Tlint -Wwarning (exit ${status}):\n${out}${err}")
endif()
execute_process(COMMAND ${GROFF} -Kutf-8 -man -Tutf8 -ww -z ${page}
  RESULT_VARIABLE status ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT err STREQUAL "")
  message(FATAL_ERROR "groff -ww (exit ${status}):\n${err}")
endif()

execute_process(COMMAND ${GROFF} -Kutf-8 -man -Tutf8 -P-cbou ${page}
  RESULT_VARIABLE status OUTPUT_VARIABLE groff_text)
execute_process(COMMAND ${MANDOC} -Kutf-8 -Tutf8 ${page}
  RESULT_VARIABLE status OUTPUT_VARIABLE mandoc_text)
string(ASCII 8 backspace)
string(REPLACE "|" ";" pieces "${EXPECTED}")
foreach(renderer groff mandoc)
  # Overstruck bold, and the blanks of filled and justified lines.
  string(REGEX REPLACE ".${backspace}" "" text "${${renderer}_text}")
  string(REGEX REPLACE "[ \n]+" " " text "${text}")
  set(rest "${text}")
  foreach(piece IN LISTS pieces)
    string(FIND "${rest}" "${piece}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${renderer}'s text lacks [${piece}] where it should be:\n${text}")
    endif()
    string(LENGTH "${piece}" length)
    math(EXPR after "${at} + ${length}")
    string(SUBSTRING "${rest}" ${after} -1 rest)
  endforeach()
endforeach()

# SPDX-License-Identifier: MIT
# Checks the model of the list lock with spin: the model as it stands must
# hold, and each planted fault must be found, which shows that the check can
# fail at all. Run as:
#   cmake -DCC=compiler -DMODEL=list_lock.pml -DWORK=dir -P check_model.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/failures.cmake)
foreach(var CC MODEL WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()
find_program(SPIN spin)
if(NOT SPIN)
  message(FATAL_ERROR "spin is not installed (Debian package spin)")
endif()

set(planted_faults FAULT_NO_RECHECK FAULT_NO_FENCE)
set(failures "")

# check(VARIANT ERRORS_VAR): verifies the model, with -DVARIANT unless it is
# "model"; sets ERRORS_VAR to the number of errors that pan reports.
function(check variant errors_var)
  set(dir ${WORK}/${variant})
  file(REMOVE_RECURSE ${dir})
  file(MAKE_DIRECTORY ${dir})
  set(define "")
  if(NOT variant STREQUAL "model")
    set(define -D${variant})
  endif()
  execute_process(COMMAND ${SPIN} ${define} -a ${MODEL} WORKING_DIRECTORY ${dir}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "spin ${define} -a ${MODEL} failed:\n${out}")
  endif()
  execute_process(COMMAND ${CC} -O2 -DSAFETY -o pan pan.c WORKING_DIRECTORY ${dir}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "compiling the verifier failed:\n${out}")
  endif()
  execute_process(COMMAND ./pan -m1000000 WORKING_DIRECTORY ${dir}
    OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT out MATCHES "errors: ([0-9]+)")
    message(FATAL_ERROR "pan printed no error count:\n${out}")
  endif()
  set(errors ${CMAKE_MATCH_1})
  if(out MATCHES "error: max search depth too small")
    message(FATAL_ERROR "the search of ${variant} was cut short:\n${out}")
  endif()
  string(REGEX MATCH "[0-9]+ states, stored" states "${out}")
  message(STATUS "model ${variant}: ${errors} error(s), ${states}")
  set(${errors_var} ${errors} PARENT_SCOPE)
endfunction()

check(model errors)
if(NOT errors EQUAL 0)
  list(APPEND failures "the model fails its check (trail in ${WORK}/model)")
endif()
foreach(fault IN LISTS planted_faults)
  check(${fault} errors)
  if(errors EQUAL 0)
    list(APPEND failures "the planted fault ${fault} passes the check")
  endif()
endforeach()

snag_fail_on("model check failed" ${failures})
message(STATUS "model check: the lock holds; every planted fault is found")

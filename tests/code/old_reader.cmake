# SPDX-License-Identifier: MIT
# Records that carry help against the tools of COMMIT, the last commit before
# help lines, built from this repository's history into WORK: that
# snag-code explains a binary made by this snag-gen exactly as one made by
# its own snag-gen, with no word of a newer format, and this snag-code reads
# that snag-gen's binary as that snag-code does, and shows the help of its
# own. Skipped where the history is not at hand (a source archive, a
# shallow clone).
foreach(variable SOURCE COMMIT WORK SNAG_GEN SNAG_CODE DESCRIPTION C_COMPILER CXX_COMPILER
    GENERATOR INCLUDE CODES HELP_LINE)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "${variable} is not set")
  endif()
endforeach()
separate_arguments(codes UNIX_COMMAND "${CODES}")

find_package(Git QUIET)
if(NOT GIT_FOUND)
  message("skipped: git is not found")
  return()
endif()
execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE} cat-file -e ${COMMIT}^{commit}
  RESULT_VARIABLE missing OUTPUT_QUIET ERROR_QUIET)
if(missing)
  message("skipped: commit ${COMMIT} is not in the history of ${SOURCE}")
  return()
endif()

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed (${status}): ${ARGN}\n${out}")
  endif()
endfunction()

# The earlier tools, built once: only what their build needs.
set(old_source ${WORK}/source)
set(old_build ${WORK}/build)
if(NOT EXISTS ${old_source}/CMakeLists.txt)
  file(REMOVE_RECURSE ${old_source})
  file(MAKE_DIRECTORY ${old_source})
  run(${GIT_EXECUTABLE} -C ${SOURCE} archive --format=tar -o ${WORK}/source.tar ${COMMIT})
  run(${CMAKE_COMMAND} -E chdir ${old_source} ${CMAKE_COMMAND} -E tar xf ${WORK}/source.tar)
endif()
if(NOT EXISTS ${old_build}/CMakeCache.txt)
  run(${CMAKE_COMMAND} -S ${old_source} -B ${old_build} -G ${GENERATOR}
    -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DSNAG_BUILD_EXAMPLES=OFF
    -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER})
endif()
run(${CMAKE_COMMAND} --build ${old_build} --parallel 4 --target snag-gen snag-code)
set(old_gen ${old_build}/tools/snag-gen/snag-gen)
set(old_code ${old_build}/tools/snag-code/snag-code)

# One shared object of the table from each snag-gen; the earlier one takes
# the description without its help lines.
set(run_dir ${WORK}/run)
file(REMOVE_RECURSE ${run_dir})
file(MAKE_DIRECTORY ${run_dir}/new ${run_dir}/old)
file(READ ${DESCRIPTION} contents)
string(REGEX REPLACE "\n[ \t]*>[^\n]*" "" without_help "${contents}")
get_filename_component(description_name ${DESCRIPTION} NAME)
file(WRITE ${run_dir}/old/${description_name} "${without_help}")
run(${SNAG_GEN} ${DESCRIPTION} -o ${run_dir}/new)
run(${old_gen} ${run_dir}/old/${description_name} -o ${run_dir}/old)
foreach(maker new old)
  file(GLOB source ${run_dir}/${maker}/*.c)
  run(${C_COMPILER} -shared -fPIC -I${INCLUDE} -o ${run_dir}/${maker}.so ${source})
endforeach()

# What a snag-code says of the codes in a binary; it must say no warning.
unset(ENV{SNAG_ERRORS_PATH})
function(explain result tool binary)
  execute_process(COMMAND ${tool} ${ARGN} --binary ${binary} ${codes}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0 OR NOT err STREQUAL "")
    message(FATAL_ERROR "${tool} --binary ${binary}: status ${status}\n${err}")
  endif()
  set(${result} "${out}" PARENT_SCOPE)
endfunction()

explain(old_on_old ${old_code} ${run_dir}/old.so)
explain(old_on_new ${old_code} ${run_dir}/new.so)
explain(new_on_old ${SNAG_CODE} ${run_dir}/old.so)
explain(new_on_new ${SNAG_CODE} ${run_dir}/new.so)
explain(help_on_new ${SNAG_CODE} ${run_dir}/new.so -x)
list(LENGTH codes count)
string(REGEX MATCHALL "\n" line_ends "${old_on_old}")
list(LENGTH line_ends lines)
if(NOT lines EQUAL count)
  message(FATAL_ERROR "the earlier snag-code explains ${lines} lines, not ${count}:\n${old_on_old}")
endif()
foreach(pair old_on_new new_on_old new_on_new)
  if(NOT "${${pair}}" STREQUAL "${old_on_old}")
    message(FATAL_ERROR "${pair} differs from old_on_old:\n${${pair}}\n---\n${old_on_old}")
  endif()
endforeach()
string(FIND "${help_on_new}" "\n    ${HELP_LINE}\n" found)
if(found EQUAL -1)
  message(FATAL_ERROR "snag-code -x shows no help line '${HELP_LINE}':\n${help_on_new}")
endif()

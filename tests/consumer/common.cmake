# SPDX-License-Identifier: MIT
# Helpers of the consumer tests, which run as cmake -P scripts. A script that
# runs others includes this once.
include_guard(GLOBAL)

# The programs built for the target run through the emulator of a cross
# build, if any.
separate_arguments(EMULATOR UNIX_COMMAND "${EMULATOR}")

# run(OUTPUT var ERROR var COMMAND ...): runs the command, fails the test
# when it fails, and hands back what it printed.
function(run)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "OUTPUT;ERROR;WORKING_DIRECTORY" "COMMAND")
  if(NOT arg_WORKING_DIRECTORY)
    set(arg_WORKING_DIRECTORY ${WORK})
  endif()
  execute_process(COMMAND ${arg_COMMAND}
    WORKING_DIRECTORY ${arg_WORKING_DIRECTORY}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    list(JOIN arg_COMMAND " " shown)
    message(FATAL_ERROR "failed (${rc}): ${shown}\n${out}\n${err}")
  endif()
  if(arg_OUTPUT)
    set(${arg_OUTPUT} "${out}" PARENT_SCOPE)
  endif()
  if(arg_ERROR)
    set(${arg_ERROR} "${err}" PARENT_SCOPE)
  endif()
endfunction()

# consumer_configure(VAR BUILD PREFIX LANGUAGE): in VAR, the command that
# configures the consumer project in BUILD against the package installed
# in PREFIX, for LANGUAGE (C or CXX), with this build's compilers, flags
# and build type; a script appends its own -D options, and the emulator,
# "-DSNAG_EMULATOR=${EMULATOR}", which a list would cut at its semicolons.
function(consumer_configure var build prefix language)
  set(${var} ${CMAKE_COMMAND} -S ${PROJECT} -B ${build} -G ${GENERATOR}
    -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}
    -DCMAKE_C_COMPILER=${CC}
    -DCMAKE_CXX_COMPILER=${CXX}
    "-DCMAKE_C_FLAGS=${CFLAGS}"
    "-DCMAKE_CXX_FLAGS=${CXXFLAGS}"
    -DCMAKE_BUILD_TYPE=${BUILD_TYPE}
    -DCMAKE_PREFIX_PATH=${prefix}
    -DSNAG_CONSUMER_LANGUAGE=${language}
    -DSNAG_VERSION=${VERSION}
    -DSNAG_EXAMPLES=${EXAMPLES}
    PARENT_SCOPE)
endfunction()

# The libraries that an ELF file's dynamic section names as NEEDED, sorted;
# a sanitizer build's runtime left out. GCC's runtimes are libraries of
# their own (libasan.so.8, ...); clang links its runtime into the program,
# which then needs what that runtime needs.
function(needed_libraries file var)
  run(OUTPUT dynamic COMMAND ${READELF} -d ${file})
  string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]]*\\]" lines "${dynamic}")
  set(runtime_needs "")
  if(CFLAGS MATCHES "-fsanitize=" AND CC MATCHES "clang")
    set(runtime_needs libm.so.6 libgcc_s.so.1)
  endif()
  set(needed "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE ".*\\[(.*)\\]" "\\1" name "${line}")
    list(FIND runtime_needs "${name}" runtime_need)
    if(NOT name MATCHES "^lib[a-z]+san\\.so" AND runtime_need EQUAL -1)
      list(APPEND needed ${name})
    endif()
  endforeach()
  list(SORT needed)
  set(${var} "${needed}" PARENT_SCOPE)
endfunction()

function(expect_needed file)
  set(expected ${ARGN})
  list(SORT expected)
  needed_libraries(${file} needed)
  if(NOT needed STREQUAL expected)
    message(FATAL_ERROR "${file} needs [${needed}], expected [${expected}]")
  endif()
endfunction()

# What a program of the examples linked with snag::snag needs: the C
# library, and the shared library unless snag::snag is the archive.
function(expect_needed_by_c_example file)
  if(STATIC)
    expect_needed(${file} libc.so.6)
  else()
    expect_needed(${file} libc.so.6 libsnag.so.0)
  endif()
endfunction()

# Runs an example and compares its standard output and error with
# expected/<name>.stdout and expected/<name>.stderr (empty when missing).
function(expect_example_output name program)
  run(OUTPUT out ERROR err COMMAND
    ${CMAKE_COMMAND} -E env --unset=SNAG_DEBUG --unset=SNAG_DEBUG_FILE ${ARGN}
      ${EMULATOR} ${program})
  foreach(stream stdout stderr)
    set(expected "")
    if(EXISTS ${EXPECTED}/${name}.${stream})
      file(READ ${EXPECTED}/${name}.${stream} expected)
    endif()
    if(stream STREQUAL "stdout")
      set(actual "${out}")
    else()
      set(actual "${err}")
    endif()
    if(NOT actual STREQUAL expected)
      message(FATAL_ERROR "${program} wrote to ${stream}:\n[${actual}]\nexpected:\n[${expected}]")
    endif()
  endforeach()
endfunction()

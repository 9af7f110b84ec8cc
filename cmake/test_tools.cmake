# SPDX-License-Identifier: MIT
# The tools that the tests use, each found once, here. A test whose tool is
# missing is left out, and one message at the end of this file names every
# missing tool, its Debian package and the tests it would run; with
# SNAG_REQUIRE_TEST_TOOLS (the presets set it) configuring stops there
# instead, listing them all at once.
#
# Sets SNAG_HAVE_GTEST; SNAG_PKG_CONFIG, SNAG_GROFF, SNAG_MANDOC,
# SNAG_ABIDIFF, SNAG_ABIDW, SNAG_MSGFMT, SNAG_QEMU_HOST, SNAG_AARCH64_CC,
# SNAG_GCC, SNAG_GXX, SNAG_CLANG, SNAG_CLANGXX and SNAG_BASH to the
# programs; SNAG_BASH_COMPLETION to bash-completion's script;
# SNAG_RELACY_INCLUDE_DIR and SNAG_JSON_INCLUDE_DIR to the directories of
# relacy's and of a JSON parser's headers (false when missing; the ABI
# tools are looked for only in native x86-64 builds, which alone compare
# the stored ABI description, the emulator, the cross compiler and relacy
# only where their tests can run, and GCC, Clang and bash only in native
# builds).

# What the build left out for want of a library (tools/snag-code) is named
# here too.
get_property(snag_missing_tools GLOBAL PROPERTY SNAG_MISSING_LIBRARIES)

# snag_missing_tool(TOOL PACKAGE TESTS): notes a missing tool.
macro(snag_missing_tool tool package tests)
  list(APPEND snag_missing_tools "${tool} (Debian: ${package}): ${tests}")
endmacro()

# snag_find_test_tool(VAR PACKAGE TESTS NAMES name...): find_program, and a
# note when it finds nothing.
function(snag_find_test_tool var package tests)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "" "NAMES")
  find_program(${var} NAMES ${arg_NAMES})
  if(NOT ${var})
    list(GET arg_NAMES 0 name)
    snag_missing_tool(${name} "${package}" "${tests}")
    set(snag_missing_tools "${snag_missing_tools}" PARENT_SCOPE)
  endif()
endfunction()

# GoogleTest. A cross build has none for its target: it builds one from the
# sources that Debian ships.
set(snag_gtest_tests "the unit tests, the tools' tests and the README's snippets")
if(CMAKE_CROSSCOMPILING)
  set(SNAG_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources for cross builds")
  if(EXISTS ${SNAG_GTEST_SOURCE_DIR}/CMakeLists.txt)
    set(SNAG_HAVE_GTEST ON)
  else()
    set(SNAG_HAVE_GTEST OFF)
    snag_missing_tool("GoogleTest sources in ${SNAG_GTEST_SOURCE_DIR}" googletest
      "${snag_gtest_tests}")
  endif()
else()
  find_package(GTest QUIET)
  set(SNAG_HAVE_GTEST ${GTest_FOUND})
  if(NOT SNAG_HAVE_GTEST)
    snag_missing_tool(GoogleTest "libgtest-dev libgmock-dev" "${snag_gtest_tests}")
  endif()
endif()

# An independent JSON parser for the tests of snag-code's JSON lines: its
# headers alone, the same for every machine, so a cross build takes the
# build machine's.
if(CMAKE_CROSSCOMPILING)
  set(snag_json_where NO_CMAKE_FIND_ROOT_PATH)
endif()
find_path(SNAG_JSON_HEADERS nlohmann/json.hpp ${snag_json_where})
if(SNAG_JSON_HEADERS)
  # A directory of its own, so that no other header of the build machine's
  # comes along where the parser's are taken.
  set(SNAG_JSON_INCLUDE_DIR ${PROJECT_BINARY_DIR}/json_include)
  file(MAKE_DIRECTORY ${SNAG_JSON_INCLUDE_DIR})
  file(CREATE_LINK ${SNAG_JSON_HEADERS}/nlohmann ${SNAG_JSON_INCLUDE_DIR}/nlohmann SYMBOLIC)
else()
  set(SNAG_JSON_INCLUDE_DIR OFF)
  snag_missing_tool("nlohmann/json.hpp" nlohmann-json3-dev
    "the tests of snag-code (code_tool_test) and fuzz.catalogue")
endif()

snag_find_test_tool(SNAG_PKG_CONFIG pkgconf "consumer.pkg_config, consumer.system_prefix, consumer.relocated_prefix"
  NAMES pkg-config pkgconf)
snag_find_test_tool(SNAG_GROFF groff-base "the manual's rendering and width checks"
  NAMES groff)
snag_find_test_tool(SNAG_MANDOC mandoc "docs.man.lint_and_width" NAMES mandoc)
snag_find_test_tool(SNAG_MSGFMT gettext "gen.pot_is_valid and the translation test"
  NAMES msgfmt)
if(NOT CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64)$")
  snag_find_test_tool(SNAG_ABIDIFF abigail-tools "abi.matches_baseline" NAMES abidiff)
  snag_find_test_tool(SNAG_ABIDW abigail-tools "the target abi-baseline" NAMES abidw)
else()
  set(SNAG_ABIDIFF OFF)
  set(SNAG_ABIDW OFF)
endif()

# The fork test under an emulator of this very machine: not in a cross build,
# which runs everything under its emulator already, nor with sanitizers,
# whose runtimes do not run under one.
if(NOT CMAKE_CROSSCOMPILING AND NOT SNAG_SANITIZE)
  snag_find_test_tool(SNAG_QEMU_HOST qemu-user "process_lists.fork_of_readers_emulated"
    NAMES qemu-${CMAKE_SYSTEM_PROCESSOR})
else()
  set(SNAG_QEMU_HOST OFF)
endif()
# relacy, the checker of the C++ memory model that runs the list lock: in
# native builds without sanitizers. Its threads are fibers on one thread of
# the process, switching stacks, which the sanitizers do not follow; and
# the memory model it checks against is the same on every machine.
if(NOT CMAKE_CROSSCOMPILING AND NOT SNAG_SANITIZE)
  find_path(SNAG_RELACY_INCLUDE_DIR relacy/relacy.hpp)
  if(NOT SNAG_RELACY_INCLUDE_DIR)
    snag_missing_tool(relacy relacy-dev "process_lists.lock_memory_model")
  endif()
else()
  set(SNAG_RELACY_INCLUDE_DIR OFF)
endif()
# GCC and Clang both, whichever built this tree: what snag-gen accepts must
# compile with each, and each must define no macro that snag-gen does not
# refuse. A cross build has only its own compilers for the target.
set(snag_compiler_tests "gen_compiles_test and gen.header_macros_listed and gen.header_types_listed with each compiler")
if(NOT CMAKE_CROSSCOMPILING)
  snag_find_test_tool(SNAG_GCC gcc "${snag_compiler_tests}" NAMES gcc)
  snag_find_test_tool(SNAG_GXX g++ "${snag_compiler_tests}" NAMES g++)
  snag_find_test_tool(SNAG_CLANG clang "${snag_compiler_tests}" NAMES clang)
  snag_find_test_tool(SNAG_CLANGXX clang "${snag_compiler_tests}" NAMES clang++)
else()
  foreach(compiler SNAG_GCC SNAG_GXX SNAG_CLANG SNAG_CLANGXX)
    set(${compiler} OFF)
  endforeach()
endif()

# AArch64 binaries for snag-code --binary to read, where it reads binaries.
if(SNAG_CODE_READS_BINARIES)
  set(snag_aarch64_tests "SnagCodeBinaries.ReadsAArch64BinariesOfEitherByteOrder")
  snag_find_test_tool(SNAG_AARCH64_CC gcc-aarch64-linux-gnu "${snag_aarch64_tests}"
    NAMES aarch64-linux-gnu-gcc)
  # Found is not enough: installed without recommends, the cross compiler
  # has no C library, and cannot build the test's program.
  if(SNAG_AARCH64_CC)
    set(probe ${CMAKE_BINARY_DIR}/CMakeFiles/snag_aarch64_probe)
    file(WRITE ${probe}.c "#include <stdio.h>\nint main(void) { return puts(\"\") < 0; }\n")
    execute_process(COMMAND ${SNAG_AARCH64_CC} ${probe}.c -o ${probe}
      RESULT_VARIABLE probe_result OUTPUT_QUIET ERROR_QUIET)
    if(NOT probe_result EQUAL 0)
      snag_missing_tool("the C library of ${SNAG_AARCH64_CC}, which cannot compile and link a C program"
        libc6-dev-arm64-cross "${snag_aarch64_tests}")
      set(SNAG_AARCH64_CC OFF)
    endif()
  endif()
else()
  set(SNAG_AARCH64_CC OFF)
endif()

# bash and bash-completion's functions, which the test of the tools'
# completion drives; not in a cross build, whose tools bash cannot run.
if(NOT CMAKE_CROSSCOMPILING)
  snag_find_test_tool(SNAG_BASH bash completion.bash NAMES bash)
  find_file(SNAG_BASH_COMPLETION bash_completion
    PATHS /usr/share/bash-completion /usr/local/share/bash-completion NO_DEFAULT_PATH)
  if(NOT SNAG_BASH_COMPLETION)
    snag_missing_tool(bash-completion bash-completion completion.bash)
  endif()
else()
  set(SNAG_BASH OFF)
  set(SNAG_BASH_COMPLETION OFF)
endif()

if(snag_missing_tools)
  list(JOIN snag_missing_tools "\n  " snag_missing_text)
  if(SNAG_REQUIRE_TEST_TOOLS)
    message(FATAL_ERROR "The tests need tools or libraries that are missing:\n  ${snag_missing_text}\n"
      "Install those packages (bash .ci/install-packages.sh installs every one), "
      "or configure with -DSNAG_REQUIRE_TEST_TOOLS=OFF to leave these tests out, "
      "or with -DBUILD_TESTING=OFF to build no tests.")
  endif()
  message(WARNING "These tests are left out, for want of their tools or libraries:\n  ${snag_missing_text}\n"
    "Install those packages to run them; -DBUILD_TESTING=OFF builds no tests.")
endif()

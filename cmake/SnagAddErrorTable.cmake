# SPDX-License-Identifier: MIT
# snag_add_error_table(TARGET <target> FILE <file.errors> [CXX] [INSTALL] [NO_EMBED]
#                      [POT <file.pot> [PACKAGE <name>] [PACKAGE_VERSION <version>]]
#                      [MANUAL <page>])
#
# Generates an error table from a description file at build time with
# snag-gen, and adds it to <target>: the source <stem>_errors.c (compiled
# as C++ in a project that enables C++ and not C), and the
# directory of <stem>_errors.h (and, with CXX, of <stem>_errors.hpp) as an
# include directory. The files are made again whenever the description or
# snag-gen changes. Call it in the directory that creates <target>; the
# target must link snag::snag.
#
# The generated source records the description in the binary, where
# snag-code --binary and --pid read it; NO_EMBED leaves the record out.
#
# INSTALL installs the description into ${CMAKE_INSTALL_DATADIR}/snag/tables,
# where snag-code finds it. POT also writes a gettext template (relative
# paths are in the current binary directory), its Project-Id-Version from
# PACKAGE and PACKAGE_VERSION, by default the project's name and version;
# SOURCE_DATE_EPOCH in the build's environment gives its creation date.
#
# MANUAL also writes a manual page of the table (relative paths are in the
# current binary directory), with PACKAGE and PACKAGE_VERSION in its header
# when given, and its date from SOURCE_DATE_EPOCH or snag-gen's release. Its
# section is the page's extension when that begins with a digit
# (copy-errors.3), else 7; with INSTALL it is installed into
# ${CMAKE_INSTALL_MANDIR}/man<digit>.
#
# The generator is snag::snag-gen, run through CMAKE_CROSSCOMPILING_EMULATOR
# in a cross build, or the program that SNAG_GEN_EXECUTABLE names. A cross
# build without an emulator cannot run the target's snag-gen: it names the
# build machine's, whose output is the same.
set(SNAG_GEN_EXECUTABLE "" CACHE FILEPATH
  "The snag-gen that snag_add_error_table runs, if not snag::snag-gen (a cross build names the build machine's)")

function(snag_add_error_table)
  cmake_parse_arguments(PARSE_ARGV 0 arg "CXX;INSTALL;NO_EMBED" "TARGET;FILE;POT;PACKAGE;PACKAGE_VERSION;MANUAL" "")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "snag_add_error_table: unknown arguments: ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT arg_TARGET OR NOT arg_FILE)
    message(FATAL_ERROR "snag_add_error_table: TARGET and FILE are required")
  endif()
  if(NOT TARGET ${arg_TARGET})
    message(FATAL_ERROR "snag_add_error_table: no target ${arg_TARGET}")
  endif()
  # Generated sources reach only the targets of the directory that makes them.
  get_target_property(target_dir ${arg_TARGET} SOURCE_DIR)
  if(NOT target_dir STREQUAL CMAKE_CURRENT_SOURCE_DIR)
    message(FATAL_ERROR "snag_add_error_table: call it in ${target_dir}, where ${arg_TARGET} is created")
  endif()
  if(SNAG_GEN_EXECUTABLE)
    set(generator "${SNAG_GEN_EXECUTABLE}")
    set(generator_depends "${SNAG_GEN_EXECUTABLE}")
  elseif(NOT TARGET snag::snag-gen)
    if(SNAG_TOOLS_PACKAGE)
      set(tools_package "the package ${SNAG_TOOLS_PACKAGE}")
    else()
      set(tools_package "snag's programs, which distributions may ship apart from the libraries")
    endif()
    message(FATAL_ERROR "snag_add_error_table: snag-gen is not installed with this snag "
      "package (${CMAKE_CURRENT_FUNCTION_LIST_DIR}); it comes with ${tools_package}. "
      "Install it, or set SNAG_GEN_EXECUTABLE to a snag-gen program")
  elseif(CMAKE_CROSSCOMPILING)
    if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
      message(FATAL_ERROR "snag_add_error_table: snag::snag-gen is a program for "
        "${CMAKE_SYSTEM_PROCESSOR}, and this cross build has no CMAKE_CROSSCOMPILING_EMULATOR "
        "to run it: set SNAG_GEN_EXECUTABLE to the build machine's snag-gen "
        "(-DSNAG_GEN_EXECUTABLE=/usr/bin/snag-gen), whose output is the same")
    endif()
    set(generator ${CMAKE_CROSSCOMPILING_EMULATOR} "$<TARGET_FILE:snag::snag-gen>")
    set(generator_depends snag::snag-gen)
  else()
    set(generator snag::snag-gen)
    set(generator_depends snag::snag-gen)
  endif()

  get_filename_component(file "${arg_FILE}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  get_filename_component(stem "${file}" NAME_WLE)
  set(name "${stem}_errors")
  # One directory per target, so that two targets may use the same description.
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/snag_error_tables/${arg_TARGET}")
  set(outputs "${dir}/${name}.h" "${dir}/${name}.c")
  set(cxx_option "")
  if(arg_CXX)
    list(APPEND outputs "${dir}/${name}.hpp")
    set(cxx_option --cxx)
  endif()
  set(embed_option "")
  if(arg_NO_EMBED)
    set(embed_option --no-embed)
  endif()

  set(document_options "")
  if(arg_POT OR arg_MANUAL)
    get_filename_component(pot "${arg_POT}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
    if(NOT DEFINED arg_PACKAGE)
      set(arg_PACKAGE "${PROJECT_NAME}")
    endif()
    if(NOT DEFINED arg_PACKAGE_VERSION)
      set(arg_PACKAGE_VERSION "${PROJECT_VERSION}")
    endif()
    list(APPEND document_options --package "${arg_PACKAGE}")
    if(NOT arg_PACKAGE_VERSION STREQUAL "")
      list(APPEND document_options --package-version "${arg_PACKAGE_VERSION}")
    endif()
  elseif(arg_PACKAGE OR arg_PACKAGE_VERSION)
    message(FATAL_ERROR "snag_add_error_table: PACKAGE and PACKAGE_VERSION go with POT or MANUAL")
  endif()
  if(arg_POT)
    list(APPEND outputs "${pot}")
    list(APPEND document_options --pot "${pot}")
  endif()
  if(arg_MANUAL)
    get_filename_component(page "${arg_MANUAL}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
    list(APPEND outputs "${page}")
    list(APPEND document_options --man "${page}")
  endif()

  # snag-gen writes into directories that are there; not every generator
  # makes those of a command's outputs.
  set(output_dirs "${dir}")
  foreach(output IN LISTS outputs)
    get_filename_component(output_dir "${output}" DIRECTORY)
    list(APPEND output_dirs "${output_dir}")
  endforeach()
  list(REMOVE_DUPLICATES output_dirs)
  file(MAKE_DIRECTORY ${output_dirs})
  add_custom_command(OUTPUT ${outputs}
    COMMAND ${generator} "${file}" -o "${dir}" -n "${name}" ${cxx_option} ${embed_option} ${document_options}
    DEPENDS "${file}" ${generator_depends}
    COMMENT "Generating the error table ${name} from ${arg_FILE}"
    VERBATIM)
  # The source is C and C++ alike, with the same meaning: a project that
  # enables C++ alone compiles it as C++.
  get_property(languages GLOBAL PROPERTY ENABLED_LANGUAGES)
  if(NOT "C" IN_LIST languages)
    if(NOT "CXX" IN_LIST languages)
      message(FATAL_ERROR "snag_add_error_table: the table's source ${name}.c is C or C++, "
        "and this project enables neither: add C to the LANGUAGES of its project()")
    endif()
    set_source_files_properties("${dir}/${name}.c" PROPERTIES LANGUAGE CXX)
  endif()
  target_sources(${arg_TARGET} PRIVATE ${outputs})
  target_include_directories(${arg_TARGET} PUBLIC "$<BUILD_INTERFACE:${dir}>")

  if(arg_INSTALL)
    include(GNUInstallDirs)
    install(FILES "${file}" DESTINATION "${CMAKE_INSTALL_DATADIR}/snag/tables")
    if(arg_MANUAL)
      # As snag-gen reads the section from the name.
      get_filename_component(page_name "${page}" NAME)
      set(section 7)
      if(page_name MATCHES "[^.]\\.([1-9])[^.]*$")
        set(section "${CMAKE_MATCH_1}")
      endif()
      install(FILES "${page}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man${section}")
    endif()
  endif()
endfunction()

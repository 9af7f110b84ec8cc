# SPDX-License-Identifier: MIT
# Static libraries that ar makes from the objects of the tables, for
# snag-code --binary: one of the GNU form, with an index of symbols, a
# member whose name is too long for its header, and a member that is not
# ELF; one of the System V form, short names alone and no index; and a thin
# archive, which names its members' files. The tests write the BSD form and
# damaged archives themselves. Included by CMakeLists.txt after
# unusual_binaries.cmake, which sets the flags and the plug-in's source.
set(archive_objects ${binaries}/archive_objects)
set(archives ${binaries}/gnu.a ${binaries}/sysv.a ${binaries}/thin.a)
add_custom_command(OUTPUT ${archives}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${archive_objects}
  COMMAND ${CMAKE_C_COMPILER} ${fixture_flags} -c -o ${archive_objects}/plugin.o ${plugin_source}
  COMMAND ${CMAKE_C_COMPILER} ${fixture_flags} -c -o ${archive_objects}/disk.o ${disk_source}
  COMMAND ${CMAKE_COMMAND} -E copy ${archive_objects}/disk.o
    ${archive_objects}/disk_errors_of_the_program.o
  # ar adds to an archive that is there.
  COMMAND ${CMAKE_COMMAND} -E rm -f ${archives}
  COMMAND ${CMAKE_AR} rcs ${binaries}/gnu.a ${archive_objects}/plugin.o
    ${CMAKE_CURRENT_SOURCE_DIR}/binaries/plugin.errors ${archive_objects}/disk_errors_of_the_program.o
  COMMAND ${CMAKE_AR} rcS ${binaries}/sysv.a ${archive_objects}/plugin.o ${archive_objects}/disk.o
  COMMAND ${CMAKE_AR} rc --thin ${binaries}/thin.a ${archive_objects}/plugin.o
  DEPENDS ${plugin_source} ${disk_source} binaries/plugin.errors
  VERBATIM)
list(APPEND fixtures ${archives})

# SPDX-License-Identifier: MIT
# Seeds of the ELF records' target, made when building rather than kept as
# binaries in the tree: the table that snag-gen writes from a description
# of the tests, compiled to an object by this build's C compiler and, where
# the AArch64 compiler is at hand, to a big-endian AArch64 object, and the
# first object cut short, and the object of a table with help lines; and
# archives that ar makes of the objects, of the GNU form (an index of
# symbols, a long name) and the System V form (short names alone, the object
# cut short among them), and a thin one. Sets elf_records_seeds to their
# directory.
set(elf_records_seeds ${CMAKE_CURRENT_BINARY_DIR}/elf_records/seeds)
set(seed_table ${CMAKE_CURRENT_BINARY_DIR}/elf_records/table)
set(seed_description ${PROJECT_SOURCE_DIR}/tests/gen/golden/disk.errors)
# Compiled directly, so that no flag of this build (a sanitizer's) reaches
# them.
set(seed_compile -c -O2 -g0 -I$<TARGET_PROPERTY:snag_headers,HEADER_DIRS> -I${seed_table}
  ${seed_table}/disk_errors.c)
set(help_description ${PROJECT_SOURCE_DIR}/examples/copy.errors)
set(elf_seed_files ${elf_records_seeds}/native_object ${elf_records_seeds}/native_object_truncated
  ${elf_records_seeds}/object_with_help
  ${elf_records_seeds}/gnu_archive ${elf_records_seeds}/sysv_archive ${elf_records_seeds}/thin_archive)
# The archives' members, apart from the seeds.
set(seed_members ${CMAKE_CURRENT_BINARY_DIR}/elf_records/members)
set(aarch64_seed "")
if(SNAG_AARCH64_CC)
  set(aarch64_seed COMMAND ${SNAG_AARCH64_CC} -mbig-endian -ffreestanding ${seed_compile}
    -o ${elf_records_seeds}/aarch64_big_endian_object)
  list(APPEND elf_seed_files ${elf_records_seeds}/aarch64_big_endian_object)
endif()
add_custom_command(OUTPUT ${elf_seed_files}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${elf_records_seeds} ${seed_table}
  COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:snag-gen> ${seed_description} -o ${seed_table}
  COMMAND ${CMAKE_C_COMPILER} ${seed_compile} -o ${elf_records_seeds}/native_object
  ${aarch64_seed}
  COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:snag-gen> ${help_description} -o ${seed_table}
  COMMAND ${CMAKE_C_COMPILER} -c -O2 -g0 -I$<TARGET_PROPERTY:snag_headers,HEADER_DIRS>
    ${seed_table}/copy_errors.c -o ${elf_records_seeds}/object_with_help
  COMMAND ${CMAKE_COMMAND} -DOBJECT=${elf_records_seeds}/native_object
    -DOUTPUT=${elf_records_seeds}/native_object_truncated
    -P ${CMAKE_CURRENT_SOURCE_DIR}/truncate_seed.cmake
  COMMAND ${CMAKE_COMMAND} -E make_directory ${seed_members}
  COMMAND ${CMAKE_COMMAND} -E copy ${elf_records_seeds}/native_object ${seed_members}/table.o
  COMMAND ${CMAKE_COMMAND} -E copy ${elf_records_seeds}/native_object
    ${seed_members}/table_with_a_long_name.o
  COMMAND ${CMAKE_COMMAND} -E copy ${elf_records_seeds}/native_object_truncated
    ${seed_members}/cut.o
  # ar adds to an archive that is there. The object cut short goes where
  # no index is made, which would read it.
  COMMAND ${CMAKE_COMMAND} -E rm -f ${elf_records_seeds}/gnu_archive
    ${elf_records_seeds}/sysv_archive ${elf_records_seeds}/thin_archive
  COMMAND ${CMAKE_AR} rcs ${elf_records_seeds}/gnu_archive ${seed_members}/table.o
    ${seed_members}/table_with_a_long_name.o
  COMMAND ${CMAKE_AR} rcS ${elf_records_seeds}/sysv_archive ${seed_members}/table.o
    ${seed_members}/cut.o
  COMMAND ${CMAKE_AR} rc --thin ${elf_records_seeds}/thin_archive ${seed_members}/table.o
  DEPENDS snag-gen ${seed_description} ${help_description} truncate_seed.cmake
  COMMENT "Making the ELF seeds of the fuzz target elf_records"
  VERBATIM)
add_custom_target(fuzz_elf_records_seeds ALL DEPENDS ${elf_seed_files})
# The fuzz gate builds the target fuzzers alone.
add_dependencies(fuzzers fuzz_elf_records_seeds)

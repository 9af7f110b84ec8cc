# Builds and runs the C usage example against the installed copy with the
# flags of `pkg-config --cflags --libs snag`, as a C program's build does.
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)

set(out_dir ${WORK}/pkg_config)
file(REMOVE_RECURSE ${out_dir})
file(MAKE_DIRECTORY ${out_dir})

# Only the installed snag.pc is visible.
set(pkg_config ${CMAKE_COMMAND} -E env
  PKG_CONFIG_LIBDIR=${PREFIX}/${LIBDIR}/pkgconfig --unset=PKG_CONFIG_PATH ${PKG_CONFIG})
run(OUTPUT version COMMAND ${pkg_config} --modversion snag)
string(STRIP "${version}" version)
if(NOT version STREQUAL VERSION)
  message(FATAL_ERROR "pkg-config gives version ${version}, the build is ${VERSION}")
endif()
run(OUTPUT flags COMMAND ${pkg_config} --cflags --libs snag)
separate_arguments(flags UNIX_COMMAND "${flags}")
separate_arguments(cflags UNIX_COMMAND "${CFLAGS}")

set(program ${out_dir}/usage-c)
run(COMMAND ${CC} ${cflags} -std=c99 -Wall -Wextra -pedantic -Werror
  ${EXAMPLES}/usage.c ${flags} -o ${program})
expect_needed_by_c_example(${program})
expect_example_output(usage-c ${program} LD_LIBRARY_PATH=${PREFIX}/${LIBDIR})

# SPDX-License-Identifier: MIT
# Installed into /usr (staged under DESTDIR, as packages are), snag.pc names
# its directories as the system's packages do: pkg-config then gives -lsnag
# alone, with no -I or -L for the system's own directories, and snag-code
# carries no search path for the library.
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)

set(root ${WORK}/system_prefix)
file(REMOVE_RECURSE ${root})
set(config "")
if(CONFIG)
  set(config --config ${CONFIG})
endif()
run(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${root}
  ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr ${config})

run(OUTPUT flags COMMAND ${CMAKE_COMMAND} -E env
  PKG_CONFIG_LIBDIR=${root}/usr/${LIBDIR}/pkgconfig --unset=PKG_CONFIG_PATH
  --unset=PKG_CONFIG_SYSROOT_DIR ${PKG_CONFIG} --cflags --libs snag)
string(STRIP "${flags}" flags)
if(NOT flags STREQUAL "-lsnag")
  file(READ ${root}/usr/${LIBDIR}/pkgconfig/snag.pc pc)
  message(FATAL_ERROR "under /usr, pkg-config --cflags --libs snag gives [${flags}], "
    "not [-lsnag]; snag.pc:\n${pc}")
endif()

# snag-code, the one program that links the library, needs no search path
# there either.
run(OUTPUT dynamic COMMAND ${READELF} -d ${root}/usr/${BINDIR}/snag-code)
if(dynamic MATCHES "\\((RPATH|RUNPATH)\\)[^\n]*")
  message(FATAL_ERROR "snag-code installed under /usr keeps a search path: ${CMAKE_MATCH_0}")
endif()

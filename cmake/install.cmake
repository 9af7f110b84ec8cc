# SPDX-License-Identifier: MIT
# What `cmake --install` puts beside the library (whose own rule is in
# src/CMakeLists.txt, with the headers): the CMake package, snag.pc and the
# manual.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)
include(${CMAKE_CURRENT_LIST_DIR}/man_pages.cmake)

# The CMake package: find_package(snag CONFIG) gives snag::snag (the shared
# library, or the archive when built with BUILD_SHARED_LIBS=OFF),
# snag::snag_static, and every other target of the export set snagTargets.
set(snag_package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/snag)
install(EXPORT snagTargets NAMESPACE snag:: DESTINATION ${snag_package_dir})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/snagConfig.cmake.in
  ${PROJECT_BINARY_DIR}/package/snagConfig.cmake
  INSTALL_DESTINATION ${snag_package_dir})
# One SONAME for every 0.x release, so any 0.x satisfies a request for 0.y.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/package/snagConfigVersion.cmake
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY SameMajorVersion)
# With them, the CMake function that consumers call.
install(FILES
  ${PROJECT_BINARY_DIR}/package/snagConfig.cmake
  ${PROJECT_BINARY_DIR}/package/snagConfigVersion.cmake
  ${CMAKE_CURRENT_LIST_DIR}/SnagAddErrorTable.cmake
  DESTINATION ${snag_package_dir})

# snag.pc finds the prefix from its own place, so that an installed tree can
# be moved (or installed with `cmake --install --prefix`) and still work. An
# absolute libdir or includedir outside the prefix is written as it is.
set(snag_pc_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
if(IS_ABSOLUTE "${snag_pc_dir}")
  set(snag_pc_prefix "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH snag_pc_up /prefix/${snag_pc_dir} /prefix)
  string(REGEX REPLACE "/$" "" snag_pc_up "${snag_pc_up}")
  set(snag_pc_prefix "\${pcfiledir}/${snag_pc_up}")
endif()
foreach(dir LIBDIR INCLUDEDIR)
  string(TOLOWER ${dir} name)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
    set(snag_pc_${name} "${CMAKE_INSTALL_${dir}}")
  else()
    set(snag_pc_${name} "\${prefix}/${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()
set(snag_pc_file ${PROJECT_BINARY_DIR}/package/snag.pc)
configure_file(${CMAKE_CURRENT_LIST_DIR}/snag.pc.in ${snag_pc_file} @ONLY)
install(FILES ${snag_pc_file} DESTINATION ${snag_pc_dir})

# The link pages are symbolic links, and are installed as such.
install(FILES ${SNAG_MAN_PAGES} ${SNAG_MAN_LINKS} DESTINATION ${CMAKE_INSTALL_MANDIR}/man3)

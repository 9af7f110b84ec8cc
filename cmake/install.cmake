# SPDX-License-Identifier: MIT
# What `cmake --install` puts beside the library (whose own rule is in
# src/CMakeLists.txt, with the headers): the CMake package, snag.pc and the
# manual.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)
include(${CMAKE_CURRENT_LIST_DIR}/man_pages.cmake)

# The CMake package: find_package(snag CONFIG) gives snag::snag (the shared
# library, or the archive when built with BUILD_SHARED_LIBS=OFF) and
# snag::snag_static, of the export set snagTargets, and the programs
# snag::snag-gen and snag::snag-code, of snagToolsTargets, when that file
# is installed. Distributions ship the programs apart from the libraries,
# so the package works without them.
set(snag_package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/snag)
install(EXPORT snagTargets NAMESPACE snag:: DESTINATION ${snag_package_dir}
  COMPONENT ${SNAG_DEVELOPMENT_COMPONENT})
install(EXPORT snagToolsTargets NAMESPACE snag:: DESTINATION ${snag_package_dir}
  COMPONENT ${SNAG_TOOLS_COMPONENT})
set(SNAG_TOOLS_PACKAGE "" CACHE STRING
  "The distribution's package of snag-gen and snag-code, named by snag_add_error_table when they are not installed")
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
  DESTINATION ${snag_package_dir} COMPONENT ${SNAG_DEVELOPMENT_COMPONENT})

# snag.pc is written when installing, for the prefix installed into
# (cmake/pkg_config_file.cmake says how).
install(CODE "
  set(SNAG_PC_TEMPLATE \"${CMAKE_CURRENT_LIST_DIR}/snag.pc.in\")
  set(SNAG_PC_DIR \"${PROJECT_BINARY_DIR}/package/pkgconfig\")
  set(SNAG_LIBDIR \"${CMAKE_INSTALL_LIBDIR}\")
  set(SNAG_INCLUDEDIR \"${CMAKE_INSTALL_INCLUDEDIR}\")
  set(PROJECT_VERSION \"${PROJECT_VERSION}\")
  set(PROJECT_DESCRIPTION \"${PROJECT_DESCRIPTION}\")
  include(\"${CMAKE_CURRENT_LIST_DIR}/pkg_config_file.cmake\")"
  COMPONENT ${SNAG_DEVELOPMENT_COMPONENT})

# What `cmake --install` puts beside the library (whose own rule is in
# src/CMakeLists.txt): the headers, the CMake package, snag.pc and the manual.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)
include(${CMAKE_CURRENT_LIST_DIR}/man_pages.cmake)

install(FILES
  ${PROJECT_SOURCE_DIR}/include/snag.h
  ${PROJECT_SOURCE_DIR}/include/snag.hpp
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

# The CMake package: find_package(snag CONFIG) gives snag::snag, and every
# other target installed into the export set snagTargets.
set(snag_package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/snag)
install(EXPORT snagTargets NAMESPACE snag:: DESTINATION ${snag_package_dir})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/snagConfig.cmake.in
  ${PROJECT_BINARY_DIR}/package/snagConfig.cmake
  INSTALL_DESTINATION ${snag_package_dir})
# One SONAME for every 0.x release, so any 0.x satisfies a request for 0.y.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/package/snagConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
set(snag_package_files
  ${PROJECT_BINARY_DIR}/package/snagConfig.cmake
  ${PROJECT_BINARY_DIR}/package/snagConfigVersion.cmake)
# The CMake functions that consumers call come with the package when the
# source tree has them.
if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/SnagAddErrorTable.cmake)
  list(APPEND snag_package_files ${CMAKE_CURRENT_LIST_DIR}/SnagAddErrorTable.cmake)
endif()
install(FILES ${snag_package_files} DESTINATION ${snag_package_dir})

# snag.pc is written at install time, so that it names the prefix actually
# installed into (`cmake --install --prefix` included).
set(snag_pc_file ${PROJECT_BINARY_DIR}/package/snag.pc)
install(CODE "
  set(snag_pc_prefix \"\${CMAKE_INSTALL_PREFIX}\")
  set(snag_pc_libdir [[${CMAKE_INSTALL_LIBDIR}]])
  set(snag_pc_includedir [[${CMAKE_INSTALL_INCLUDEDIR}]])
  foreach(dir snag_pc_libdir snag_pc_includedir)
    if(NOT IS_ABSOLUTE \"\${\${dir}}\")
      set(\${dir} \"\\\${prefix}/\${\${dir}}\")
    endif()
  endforeach()
  set(PROJECT_DESCRIPTION [[${PROJECT_DESCRIPTION}]])
  set(PROJECT_VERSION [[${PROJECT_VERSION}]])
  configure_file([[${CMAKE_CURRENT_LIST_DIR}/snag.pc.in]] [[${snag_pc_file}]] @ONLY)
")
install(FILES ${snag_pc_file} DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

install(FILES ${SNAG_MAN_PAGES} ${SNAG_MAN_LINKS} DESTINATION ${CMAKE_INSTALL_MANDIR}/man3)

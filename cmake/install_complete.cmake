# SPDX-License-Identifier: MIT
# The parts of an install, which packagers install one at a time
# (cmake --install BUILD --component NAME): the library at run time; what
# building against it takes (headers, snag.pc, the CMake package, the
# archive, the library's manual); the programs with their manual, their
# CMake export file and their completion. Every install rule names one.
set(SNAG_RUNTIME_COMPONENT runtime)
set(SNAG_DEVELOPMENT_COMPONENT development)
set(SNAG_TOOLS_COMPONENT tools)
set(SNAG_INSTALL_COMPONENTS ${SNAG_RUNTIME_COMPONENT} ${SNAG_DEVELOPMENT_COMPONENT}
  ${SNAG_TOOLS_COMPONENT})

# An install copies nothing until every file that it takes from the build
# is there: from a tree built only in part it stops before its first file,
# with the command that builds the rest. Included before the install rules,
# which run in order. The targets are those that install(TARGETS) names,
# by component; an install of one component needs only its own.
set(snag_installed_targets_${SNAG_RUNTIME_COMPONENT} snag)
set(snag_installed_targets_${SNAG_DEVELOPMENT_COMPONENT} snag_static)
set(snag_installed_targets_${SNAG_TOOLS_COMPONENT} snag-gen snag-code)
set(snag_installed_files "")
foreach(component IN LISTS SNAG_INSTALL_COMPONENTS)
  set(files "")
  foreach(target IN LISTS snag_installed_targets_${component})
    list(APPEND files "$<TARGET_FILE:${target}>")
  endforeach()
  string(APPEND snag_installed_files "  set(files_${component} \"${files}\")\n")
endforeach()
install(CODE "
${snag_installed_files}
  set(components \"${SNAG_INSTALL_COMPONENTS}\")
  if(CMAKE_INSTALL_COMPONENT)
    set(components \"\${CMAKE_INSTALL_COMPONENT}\")
  endif()
  set(missing \"\")
  foreach(component IN LISTS components)
    foreach(file IN LISTS files_\${component})
      if(NOT EXISTS \"\${file}\")
        list(APPEND missing \"\${file}\")
      endif()
    endforeach()
  endforeach()
  if(missing)
    list(JOIN missing \"\\n  \" missing)
    message(FATAL_ERROR \"Not built yet, so nothing was installed:\\n  \${missing}\\n\"
      \"Build first: cmake --build ${PROJECT_BINARY_DIR}\")
  endif()"
  ALL_COMPONENTS)

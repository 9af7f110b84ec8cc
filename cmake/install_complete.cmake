# SPDX-License-Identifier: MIT
# An install copies nothing until every file that it takes from the build
# is there: from a tree built only in part it stops before its first file,
# with the command that builds the rest. Included before the install rules,
# which run in order. The targets are those that install(TARGETS) names.
set(snag_installed_targets snag snag_static snag-gen snag-code)
set(snag_installed_files "")
foreach(target IN LISTS snag_installed_targets)
  list(APPEND snag_installed_files "$<TARGET_FILE:${target}>")
endforeach()
install(CODE "
  set(missing \"\")
  foreach(file IN ITEMS ${snag_installed_files})
    if(NOT EXISTS \"\${file}\")
      list(APPEND missing \"\${file}\")
    endif()
  endforeach()
  if(missing)
    list(JOIN missing \"\\n  \" missing)
    message(FATAL_ERROR \"Not built yet, so nothing was installed:\\n  \${missing}\\n\"
      \"Build first: cmake --build ${PROJECT_BINARY_DIR}\")
  endif()")

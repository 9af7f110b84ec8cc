# SPDX-License-Identifier: MIT
# The manual: the pages of man/ (with the version and the release date filled
# in), and for every other name in a page's NAME section a symbolic link to
# that page. Both are laid out in ${PROJECT_BINARY_DIR}/man/man3 as they are
# installed, so that the build tree's manual can be read (man -M) and checked
# before installing.
#
# Sets SNAG_MAN_PAGES (the pages), SNAG_MAN_LINKS (the links) and
# SNAG_MAN_DIR (the build tree's manual, holding man3/).
set(SNAG_MAN_DIR ${PROJECT_BINARY_DIR}/man)
file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/man/*.3)
list(SORT sources)
set(SNAG_MAN_PAGES "")
set(SNAG_MAN_LINKS "")
foreach(source IN LISTS sources)
  get_filename_component(page_file ${source} NAME)
  set(page ${SNAG_MAN_DIR}/man3/${page_file})
  configure_file(${source} ${page} @ONLY)
  list(APPEND SNAG_MAN_PAGES ${page})
  file(READ ${source} text)
  if(NOT text MATCHES "\n\\.SH NAME\n([^\n]*) \\\\- ")
    message(FATAL_ERROR "${source} has no NAME line of the form 'name, name \\- summary'")
  endif()
  string(REPLACE ", " ";" names "${CMAKE_MATCH_1}")
  foreach(name IN LISTS names)
    # A name with a page of its own (snag, the overview) is not a link.
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/man/${name}.3)
      set(link ${SNAG_MAN_DIR}/man3/${name}.3)
      file(CREATE_LINK ${page_file} ${link} SYMBOLIC)
      list(APPEND SNAG_MAN_LINKS ${link})
    endif()
  endforeach()
endforeach()

# SPDX-License-Identifier: MIT
# The manual: the pages of man/, the programs' (section 1) and the
# library's (section 3), with the version and the release date filled in,
# and for every other name in a page's NAME section a symbolic link to that
# page. Both are laid out in ${PROJECT_BINARY_DIR}/man/man<section> as they
# are installed, so that the build tree's manual can be read (man -M) and
# checked before installing.
#
# Sets SNAG_MAN_PAGES (the pages), SNAG_MAN_LINKS (the links) and
# SNAG_MAN_DIR (the build tree's manual, holding man1/ and man3/), and
# installs them.
set(SNAG_MAN_DIR ${PROJECT_BINARY_DIR}/man)
set(SNAG_MAN_PAGES "")
set(SNAG_MAN_LINKS "")
foreach(section 1 3)
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/man/*.${section})
  list(SORT sources)
  set(section_files "")
  foreach(source IN LISTS sources)
    get_filename_component(page_file ${source} NAME)
    set(page ${SNAG_MAN_DIR}/man${section}/${page_file})
    configure_file(${source} ${page} @ONLY)
    list(APPEND section_files ${page})
    list(APPEND SNAG_MAN_PAGES ${page})
    file(READ ${source} text)
    if(NOT text MATCHES "\n\\.SH NAME\n([^\n]*) \\\\- ")
      message(FATAL_ERROR "${source} has no NAME line of the form 'name, name \\- summary'")
    endif()
    string(REPLACE "\\-" "-" names "${CMAKE_MATCH_1}")
    string(REPLACE ", " ";" names "${names}")
    foreach(name IN LISTS names)
      # A name with a page of its own (snag, the overview) is not a link.
      if(NOT EXISTS ${PROJECT_SOURCE_DIR}/man/${name}.${section})
        set(link ${SNAG_MAN_DIR}/man${section}/${name}.${section})
        file(CREATE_LINK ${page_file} ${link} SYMBOLIC)
        list(APPEND section_files ${link})
        list(APPEND SNAG_MAN_LINKS ${link})
      endif()
    endforeach()
  endforeach()
  # The link pages are symbolic links, and are installed as such. The
  # programs' pages go with the programs, the library's with its headers.
  if(section EQUAL 1)
    set(component ${SNAG_TOOLS_COMPONENT})
  else()
    set(component ${SNAG_DEVELOPMENT_COMPONENT})
  endif()
  install(FILES ${section_files} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section}
    COMPONENT ${component})
endforeach()

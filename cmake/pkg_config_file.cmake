# SPDX-License-Identifier: MIT
# Writes snag.pc and installs it, at install time, for the prefix installed
# into (CMAKE_INSTALL_PREFIX there is the one that `cmake --install
# --prefix` gives). Under /usr or /usr/local it names its directories in full,
# as the system's own packages do, so that pkg-config leaves out the
# system's -I and -L (under /usr it gives -lsnag alone). Under any other
# prefix it finds the prefix from its own place, so that the installed tree
# may be moved and still work. An absolute libdir or includedir is written
# as it is.
#
# Set by the install rule: SNAG_PC_TEMPLATE, SNAG_PC_DIR (where to write it
# in the build tree), SNAG_LIBDIR, SNAG_INCLUDEDIR, PROJECT_VERSION and
# PROJECT_DESCRIPTION.
set(system_prefixes /usr /usr/local)

string(REGEX REPLACE "(.)/+$" "\\1" prefix "${CMAKE_INSTALL_PREFIX}")
set(pc_dir ${SNAG_LIBDIR}/pkgconfig)
# No policies are set in an install script: no IN_LIST.
list(FIND system_prefixes "${prefix}" system_prefix)
if(system_prefix GREATER -1 OR IS_ABSOLUTE "${pc_dir}")
  set(snag_pc_prefix "${prefix}")
else()
  file(RELATIVE_PATH up /prefix/${pc_dir} /prefix)
  string(REGEX REPLACE "/$" "" up "${up}")
  set(snag_pc_prefix "\${pcfiledir}/${up}")
endif()
foreach(dir LIBDIR INCLUDEDIR)
  string(TOLOWER ${dir} name)
  if(IS_ABSOLUTE "${SNAG_${dir}}")
    set(snag_pc_${name} "${SNAG_${dir}}")
  else()
    set(snag_pc_${name} "\${prefix}/${SNAG_${dir}}")
  endif()
endforeach()

# One file for each destination, so that installs into different prefixes
# at once (as the tests do) never write each other's.
string(MD5 destination "$ENV{DESTDIR}|${CMAKE_INSTALL_PREFIX}")
set(pc_file "${SNAG_PC_DIR}/${destination}/snag.pc")
configure_file(${SNAG_PC_TEMPLATE} ${pc_file} @ONLY)
if(NOT IS_ABSOLUTE "${pc_dir}")
  set(pc_dir "${CMAKE_INSTALL_PREFIX}/${pc_dir}")
endif()
file(INSTALL DESTINATION "${pc_dir}" TYPE FILE FILES "${pc_file}")

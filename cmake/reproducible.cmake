# SPDX-License-Identifier: MIT
# Two builds of one commit from different source and build directories install
# the same bytes. The directories are mapped out of everything the compilers
# write (debug information, __FILE__): the source tree's to ".", and the
# build tree's, which may lie inside it and so is mapped after it, to ".".
# Programs find the build tree's library by a path relative to themselves,
# so that the search path that installing overwrites does not carry the
# build directory's length into the installed file.
add_compile_options(
  -ffile-prefix-map=${PROJECT_SOURCE_DIR}=.
  -ffile-prefix-map=${PROJECT_BINARY_DIR}=.)
set(CMAKE_BUILD_RPATH_USE_ORIGIN ON)

# SPDX-License-Identifier: MIT
# The language modes that generated code is meant for, after the usual
# headers: C and C++, strict and GNU, with and without _GNU_SOURCE and
# fortified functions (which make some functions macros). Each is the
# language, C or CXX, and the compiler's flags, separated by commas. The
# refused macro and type names (header_names.cmake) and the compile test of what
# snag-gen accepts take these same modes.
set(SNAG_GENERATED_CODE_MODES
  "C|-std=c99"
  "C|-std=gnu11"
  "C|-std=gnu11,-D_GNU_SOURCE,-O2,-D_FORTIFY_SOURCE=2"
  "CXX|-std=c++17"
  "CXX|-std=gnu++17"
  "CXX|-std=gnu++17,-O2,-D_FORTIFY_SOURCE=2"
  "CXX|-std=c++20")

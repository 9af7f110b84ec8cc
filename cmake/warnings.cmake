# SPDX-License-Identifier: MIT
# The warnings, as targets to link where they are wanted: snag_warnings for
# every program and test of the project, snag_strict_warnings (which adds
# conversions and shadowing) for the library, the tools and the tests that
# hold to the library's rules. SNAG_WERROR makes them errors.
add_library(snag_warnings INTERFACE)
target_compile_options(snag_warnings INTERFACE -Wall -Wextra -Wpedantic $<$<BOOL:${SNAG_WERROR}>:-Werror>)

add_library(snag_strict_warnings INTERFACE)
target_compile_options(snag_strict_warnings INTERFACE -Wconversion -Wsign-conversion -Wshadow)
target_link_libraries(snag_strict_warnings INTERFACE snag_warnings)

# SPDX-License-Identifier: MIT
# Warnings for everything the project compiles; the library's own sources add
# the stricter set of snag_strict_warnings.
set(snag_warnings -Wall -Wextra -Wpedantic)
if(SNAG_WERROR)
  list(APPEND snag_warnings -Werror)
endif()
add_compile_options(${snag_warnings})
set(snag_strict_warnings -Wconversion -Wsign-conversion -Wshadow)

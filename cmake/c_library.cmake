# SPDX-License-Identifier: MIT
# The library needs glibc 2.34 or later: from that release on, the thread
# functions that it calls are part of libc.so.6 itself, so it links the C
# library alone and its package asks consumers for no Threads dependency.
set(SNAG_MINIMUM_GLIBC 2.34)

include(CheckCSourceCompiles)
string(REPLACE "." ";" snag_glibc_parts ${SNAG_MINIMUM_GLIBC})
list(GET snag_glibc_parts 0 snag_glibc_major)
list(GET snag_glibc_parts 1 snag_glibc_minor)
check_c_source_compiles("
#include <features.h>
#if !defined(__GLIBC__) || __GLIBC__ < ${snag_glibc_major}
#error not the GNU C library, or too old
#elif __GLIBC__ == ${snag_glibc_major} && __GLIBC_MINOR__ < ${snag_glibc_minor}
#error the C library is too old
#endif
int main(void) { return 0; }
" SNAG_GLIBC_IS_RECENT)
if(NOT SNAG_GLIBC_IS_RECENT)
  message(FATAL_ERROR "snag needs the GNU C library ${SNAG_MINIMUM_GLIBC} or later, "
    "in which the thread functions are part of libc.so.6")
endif()

/* SPDX-License-Identifier: MIT */
/* A shared library whose record section holds NUL bytes before, between
 * and after its two records, as a compiler pads objects that it aligns.
 * Each part is compiled alone, with PART set to its number, and the parts
 * are linked in order: a linker keeps the order of its input files, where a
 * compiler may reorder the objects of one. */
#include "record_attributes.h"

#define PADDING(size) static const char padding[size] IN_RECORD_SECTION(16) = {0}

#if PART == 0
PADDING(5);
#elif PART == 1
#include "plugin_errors.c"
#elif PART == 2
PADDING(40);
#elif PART == 3
#include "disk_errors.c"
#else
PADDING(23);
#endif

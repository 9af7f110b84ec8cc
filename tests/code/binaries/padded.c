/* SPDX-License-Identifier: MIT */
/* A shared library whose record section holds NUL bytes before, between
 * and after its two records, as a compiler pads objects that it aligns.
 * Built with -fno-toplevel-reorder, so that they stay in this order. */
#include "record_attributes.h"

#define PADDING(name, size) static const char name[size] IN_RECORD_SECTION(16) = {0}

PADDING(padding_before, 5);
#include "plugin_errors.c"
PADDING(padding_between, 40);
#include "disk_errors.c"
PADDING(padding_after, 23);

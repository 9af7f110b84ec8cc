/* SPDX-License-Identifier: MIT */
/* A shared library with records of formats newer than snag-code knows,
 * around one of its own: versions that a reader which compared only a first
 * digit, or wrapped the number at 32 or 64 bits, would take for its own, and
 * one whose lines the current format does not parse. Built with
 * -fno-toplevel-reorder, so that the records stay in this order. */
#include "record_attributes.h"

#define RECORD(name, text) static const char name[] IN_RECORD_SECTION(1) = text

RECORD(version_2, "# snag table description 2\ntable newr\nNEWR_ONE \"of format 2\"\n");
#include "plugin_errors.c"
RECORD(version_10, "# snag table description 10\ntable newr\nNEWR_ONE \"of format 10\"\n");
RECORD(version_2_32_plus_1, "# snag table description 4294967297\n"
                            "table newr\nNEWR_ONE \"of format 2^32 + 1\"\n");
RECORD(version_2_64_plus_1, "# snag table description 18446744073709551617\n"
                            "table newr\nNEWR_ONE \"of format 2^64 + 1\"\n");
RECORD(version_3,
       "# snag table description 3\ntable newr\nlanguage fr\nNEWR_ONE \"du format 3\"\n");

/* SPDX-License-Identifier: MIT */
/* A shared library with records of formats newer than snag-code knows,
 * around one of its own: versions that a reader which compared only a first
 * digit, or wrapped the number at 32 or 64 bits, would take for its own, and
 * one whose lines the current format does not parse. Each part is compiled
 * alone, with PART set to its number, and the parts are linked in order, as
 * padded.c's. */
#include "record_attributes.h"

#if PART == 1
#include "plugin_errors.c"
#else
static const char record[] IN_RECORD_SECTION(1) =
#if PART == 0
    "# snag table description 2\ntable newr\nNEWR_ONE \"of format 2\"\n";
#elif PART == 2
    "# snag table description 10\ntable newr\nNEWR_ONE \"of format 10\"\n";
#elif PART == 3
    "# snag table description 4294967297\ntable newr\nNEWR_ONE \"of format 2^32 + 1\"\n";
#elif PART == 4
    "# snag table description 18446744073709551617\n"
    "table newr\nNEWR_ONE \"of format 2^64 + 1\"\n";
#else
    "# snag table description 3\ntable newr\nlanguage fr\nNEWR_ONE \"du format 3\"\n";
#endif
#endif

/* SPDX-License-Identifier: MIT */
/* Objects placed in the record section beside the records that snag-gen
 * writes, with the same attributes, so that the section's flags agree. */
#ifndef RECORD_ATTRIBUTES_H
#define RECORD_ATTRIBUTES_H

#ifdef __has_attribute
#if __has_attribute(retain)
#define RECORD_RETAINED , retain
#endif
#endif
#ifndef RECORD_RETAINED
#define RECORD_RETAINED
#endif

#define IN_RECORD_SECTION(alignment)                                                               \
    __attribute__((section("snag_descriptions"), used, aligned(alignment) RECORD_RETAINED))

#endif

// SPDX-License-Identifier: MIT
// What the library's operations are measured against: the same work written
// out plainly in the benchmark, without the library.
#pragma once

#include <snag.h>

namespace bench {

// The search of error_message without the library: _et_list, then
// _et_dynamic_list, first table with the code's identity bits.
const char *bare_lookup(error_code code);

// The same search after one sequentially consistent atomic exchange on a
// cache line of the calling thread's own, with the release store that
// clears it after the walk: what error_message's lock costs while nobody
// holds the lists and no other reader shares the line (the lookup's design
// is exactly that). At one table, where the walk is short, this is the floor
// of error_message on every machine, whatever one exchange costs there.
const char *exchange_lookup(error_code code);

// The same search inside the C library's recursive mutex, as a caller would
// guard the lists by hand.
const char *mutex_lookup(error_code code);

// The search of a caller-owned list: first table whose whole range covers
// the code.
const char *bare_range_lookup(const et_list *list, error_code code);

// The report line as one fprintf to stderr after the terminal check.
void report_one_shot(const char *origin, const char *text, const char *argument);

// The report line the naive way: each piece handed to the unbuffered stream
// on its own.
void report_piecewise(const char *origin, const char *text, const char *format, ...)
    SNAG_PRINTF_LIKE(3, 4);

} // namespace bench

// SPDX-License-Identifier: MIT
// snag-code --annotate: a filter that copies its input as it is and explains
// each code of a known table right where it stands.
#pragma once

#include "catalogue.h"

#include <string>
#include <vector>

namespace snag_tools {

// Copies each input ("-" is standard input, which is also read when there
// is none) to standard output, with the annotation of each code of a known
// table right after the code; with json, writes json_line_at of each code
// instead. With help, the help of each code of a line follows that line,
// each help line after "-- " (the line end that the last line may lack
// comes first), and the JSON objects have their "help". A code is a number
// as number_scanner finds them, of 32 bits (signed or not), whose bits
// 8..31 are the base of a known table and whose offset one of the tables of
// its identity describes. What is read goes out before the next read, so
// nothing waits for more input. Returns 0, or 2 when an input could not be
// read or standard output could not be written (each said on standard
// error; after an input, the next one is read all the same). An input that
// is the regular file of standard output is refused, with 2, before
// anything is written. It writes to the descriptor of standard output,
// never through stdout.
int annotate(const std::vector<std::string> &inputs, const table_catalogue &catalogue, bool json,
             bool help);

} // namespace snag_tools

// Table names and the bases they stand for.
#pragma once

#include <snag.h>

#include <cstddef>
#include <string_view>

namespace snag_gen {

// The longest table name.
extern const std::size_t max_table_name_length;

// The alphabet position (1..63) of c, or 0 when c is not one of its characters.
int name_position(char c);

// The base of a table name of valid characters and length: the name read as
// a number in base 64 whose digits are the positions of its characters, most
// significant first, times 256.
error_code base_of_name(std::string_view name);

} // namespace snag_gen

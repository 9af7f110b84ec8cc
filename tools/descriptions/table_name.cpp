// SPDX-License-Identifier: MIT
#include "table_name.h"

#include "codes.h"
#include "shown.h"

namespace snag_tools {

// Checks a proposed table name and recovers the name from a code, both by the rules in
// snag_internal. The checks run in order of emptiness, characters and length, so an overlong name
// with a bad character is reported for the character.
std::optional<std::string> table_name_problem(std::string_view name) {
    if (name.empty()) {
        return "table name is empty";
    }
    for (const char c : name) {
        if (snag_internal::name_position(c) == 0) {
            return "table name " + quoted(name) + " has " + shown_byte(c) +
                   ", which is not one of A-Z a-z 0-9 _";
        }
    }
    if (name.size() > snag_internal::max_name_length) {
        return "table name " + quoted(name) + " is longer than " +
               std::to_string(snag_internal::max_name_length) + " characters";
    }
    return std::nullopt;
}

std::string table_name_of(error_code code) {
    char name[snag_internal::max_name_length];
    const char *end = snag_internal::write_table_name(name, code);
    // The returned end bounds the name, since the buffer has no room for a NUL after a name of
    // full length.
    return std::string(static_cast<const char *>(name), end);
}

} // namespace snag_tools

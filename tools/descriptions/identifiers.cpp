// SPDX-License-Identifier: MIT
#include "identifiers.h"

#include <algorithm>

namespace snag_tools {

namespace {

// Tests names against fixed ASCII ranges, whatever the locale, so that bytes above 0x7F fail.
// Digits are refused only in front: "A1" passes, "1A" does not.
bool is_letter_or_underscore(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

bool is_c_identifier(std::string_view name) {
    return !name.empty() && is_letter_or_underscore(name.front()) &&
           std::all_of(name.begin(), name.end(),
                       [](char c) { return is_letter_or_underscore(c) || is_digit(c); });
}

} // namespace snag_tools

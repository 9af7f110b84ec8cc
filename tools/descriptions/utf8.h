// SPDX-License-Identifier: MIT
// UTF-8 as message texts, translation templates and diagnostics need it.
#pragma once

#include <cstddef>
#include <string_view>

namespace snag_tools {

// The length of the well-formed UTF-8 sequence at the start of bytes, with
// its code point in point, or 0 when there is none: a stray continuation
// byte, an overlong form, a surrogate, something above U+10FFFF, or a cut
// sequence.
std::size_t utf8_sequence_at(std::string_view bytes, char32_t &point);

// Well-formed UTF-8 throughout.
bool is_valid_utf8(std::string_view bytes);

} // namespace snag_tools

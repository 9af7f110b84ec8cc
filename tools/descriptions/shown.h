// SPDX-License-Identifier: MIT
// Bytes of the input as diagnostics show them, so that no description or
// file name can send control sequences to a terminal or cut a message off.
#pragma once

#include <string>
#include <string_view>

namespace snag_tools {

// The bytes with every one that is not printable written as \xNN: controls,
// DEL, bytes that are not well-formed UTF-8, and the C1 controls in UTF-8.
// Printable UTF-8 stays as it is; a backslash is doubled, so that \xNN is
// never ambiguous.
std::string shown(std::string_view bytes);

// The same in single quotes.
std::string quoted(std::string_view bytes);

// One byte, printable ASCII in single quotes, any other as 0xNN.
std::string shown_byte(char c);

} // namespace snag_tools

// SPDX-License-Identifier: MIT
// Bytes of the input as diagnostics show them, so that no description or
// file name can send control sequences to a terminal or cut a message off.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace snag_tools {

// The bytes with every one that is not printable written as \xNN: controls,
// DEL, bytes that are not well-formed UTF-8, and the C1 controls in UTF-8.
// Printable UTF-8 stays as it is; a backslash is doubled, so that \xNN is
// never ambiguous.
std::string shown(std::string_view bytes);

// The most characters of an offending text that a diagnostic quotes, so
// that a huge identifier or argument makes a message of a line.
extern const std::size_t max_quoted_characters;

// At most max_quoted_characters characters of bytes (a byte that is not
// UTF-8 counts as one), shown, with "..." after them when bytes go on.
std::string shown_piece(std::string_view bytes);

// The most characters of a file name that a diagnostic shows: the longest
// path that the system takes (PATH_MAX), so that a name that can be opened
// is shown whole, and one past it still makes a message of a line.
extern const std::size_t max_shown_file_characters;

// The file name shown, at most max_shown_file_characters characters of it,
// with "..." after them when it goes on.
std::string shown_file(std::string_view path);

// The piece in single quotes, the "..." outside them: 'AAAA'...
std::string quoted(std::string_view bytes);

// One byte, printable ASCII in single quotes, any other as 0xNN.
std::string shown_byte(char c);

} // namespace snag_tools

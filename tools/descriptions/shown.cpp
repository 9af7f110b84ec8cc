// SPDX-License-Identifier: MIT
#include "shown.h"

#include "utf8.h"

#include <climits>
#include <cstdio>

namespace snag_tools {

namespace {

constexpr unsigned char first_printable = 0x20;
constexpr unsigned char delete_byte = 0x7F;
// The C1 controls U+0080..U+009F take two bytes in UTF-8, so this bound is compared with the
// decoded code point, not with a byte.
constexpr char32_t first_printable_after_c1 = 0xA0;

std::string escaped(unsigned char byte) {
    // Exactly a backslash, an x, two digits and the terminating null; an unsigned char never needs
    // a third digit.
    char text[5];
    std::snprintf(text, sizeof text, "\\x%02X", byte);
    return text;
}

} // namespace

std::string shown(std::string_view bytes) {
    std::string text;
    while (!bytes.empty()) {
        const auto byte = static_cast<unsigned char>(bytes.front());
        char32_t point = 0;
        const std::size_t length = utf8_sequence_at(bytes, point);
        if (byte == '\\') {
            text += "\\\\";
        } else if (length == 1 && byte >= first_printable && byte != delete_byte) {
            text += bytes.front();
        } else if (length > 1 && point >= first_printable_after_c1) {
            text.append(bytes.substr(0, length));
        } else {
            // Only one byte is consumed, whatever the length: the C1 control C2 85 gives \xC2, and
            // then 85, now a stray continuation byte, gives \x85. For malformed input the length
            // is 0, so removing that many bytes instead would loop forever.
            text += escaped(byte);
            bytes.remove_prefix(1);
            continue;
        }
        bytes.remove_prefix(length);
    }
    return text;
}

const std::size_t max_quoted_characters = 60;

namespace {

constexpr std::string_view cut_mark = "...";

// The first most characters of bytes.
std::string_view piece_of(std::string_view bytes, std::size_t most = max_quoted_characters) {
    std::size_t end = 0;
    for (std::size_t characters = 0; end < bytes.size() && characters < most; ++characters) {
        char32_t point = 0;
        const std::size_t length = utf8_sequence_at(bytes.substr(end), point);
        // Stepping by whole sequences keeps the cut from splitting a character; a malformed byte
        // still advances by one, so the loop ends.
        end += length == 0 ? 1 : length;
    }
    return bytes.substr(0, end);
}

} // namespace

std::string shown_piece(std::string_view bytes) {
    // The cut comes before the escaping, so the limit counts input characters: 60 control bytes
    // come out as 240 characters, without the dots.
    const std::string_view piece = piece_of(bytes);
    return shown(piece) + std::string(piece.size() < bytes.size() ? cut_mark : "");
}

const std::size_t max_shown_file_characters = PATH_MAX;

std::string shown_file(std::string_view path) {
    const std::string_view piece = piece_of(path, max_shown_file_characters);
    return shown(piece) + std::string(piece.size() < path.size() ? cut_mark : "");
}

std::string quoted(std::string_view bytes) {
    const std::string_view piece = piece_of(bytes);
    return "'" + shown(piece) + "'" + std::string(piece.size() < bytes.size() ? cut_mark : "");
}

std::string shown_byte(char c) {
    // Where char is signed, 0xE9 would be negative and print as 0xFFFFFFE9 without this
    // conversion.
    const auto byte = static_cast<unsigned char>(c);
    if (byte > first_printable && byte < delete_byte) {
        return std::string("'") + c + "'";
    }
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", byte);
    return text;
}

} // namespace snag_tools

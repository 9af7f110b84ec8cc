// SPDX-License-Identifier: MIT
#include "shown.h"

#include "utf8.h"

#include <cstdio>

namespace snag_tools {

namespace {

constexpr unsigned char first_printable = 0x20;
constexpr unsigned char delete_byte = 0x7F;
constexpr char32_t first_printable_after_c1 = 0xA0;

std::string escaped(unsigned char byte) {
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
            text += escaped(byte);
            bytes.remove_prefix(1);
            continue;
        }
        bytes.remove_prefix(length);
    }
    return text;
}

std::string quoted(std::string_view bytes) {
    return "'" + shown(bytes) + "'";
}

std::string shown_byte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte > first_printable && byte < delete_byte) {
        return std::string("'") + c + "'";
    }
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", byte);
    return text;
}

} // namespace snag_tools

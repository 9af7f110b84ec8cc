// SPDX-License-Identifier: MIT
#include "literals.h"

#include "escapes.h"

#include <cstdio>

namespace snag_tools {

namespace {

// Five bytes hold the backslash, three digits and the terminating null; the largest byte, 255, is
// \377 and still fits.
std::string octal_escape(unsigned char byte) {
    char text[5];
    std::snprintf(text, sizeof text, "\\%03o", byte);
    return text;
}

} // namespace

std::string c_string_literal(std::string_view bytes) {
    std::string literal = "\"";
    char previous = '\0';
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (const char *escape = common_escape(c)) {
            literal += escape;
        } else if (c == '?' && previous == '?') {
            // previous holds the last input byte, not what was written for it, so in a run of
            // three the second and third are both escaped.
            literal += "\\?";
        } else if (byte >= 0x20 && byte < 0x7F) {
            literal += c;
        } else {
            literal += octal_escape(byte);
        }
        previous = c;
    }
    return literal + "\"";
}

std::string po_string(std::string_view bytes) {
    std::string literal = "\"";
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (const char *escape = common_escape(c)) {
            literal += escape;
        } else if (byte < 0x20 || byte == 0x7F) {
            // Bytes from 0x80 up do not come here but are copied, which keeps multi-byte UTF-8
            // characters whole.
            literal += octal_escape(byte);
        } else {
            literal += c;
        }
    }
    return literal + "\"";
}

} // namespace snag_tools

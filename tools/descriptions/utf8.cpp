// SPDX-License-Identifier: MIT
#include "utf8.h"

namespace snag_tools {

namespace {

// A multi-byte sequence: its lead byte's fixed bits, its length, and the
// least code point that needs that length.
struct utf8_sequence {
    unsigned char lead_mask;
    unsigned char lead_bits;
    std::size_t length;
    char32_t least;
};

// The ranges of lead bytes do not overlap, so at most one row matches.
constexpr utf8_sequence sequences[] = {
    {0xE0, 0xC0, 2, 0x80},
    {0xF0, 0xE0, 3, 0x800},
    {0xF8, 0xF0, 4, 0x10000},
};

// Null for a continuation byte, 0x80 to 0xBF, and for 0xF8 and above, which match no row.
const utf8_sequence *sequence_of(unsigned char lead) {
    for (const utf8_sequence &sequence : sequences) {
        if ((lead & sequence.lead_mask) == sequence.lead_bits) {
            return &sequence;
        }
    }
    return nullptr;
}

} // namespace

std::size_t utf8_sequence_at(std::string_view bytes, char32_t &point) {
    if (bytes.empty()) {
        return 0;
    }
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (lead < 0x80) {
        point = lead;
        return 1;
    }
    const utf8_sequence *sequence = sequence_of(lead);
    // The length is checked before the loop, which indexes that many bytes.
    if (sequence == nullptr || bytes.size() < sequence->length) {
        return 0;
    }
    // Keeps the lead's payload bits; each continuation byte then adds six. For C3 A9, 0xC3 leaves
    // 3, and 3 << 6 | 0x29 gives 0xE9.
    char32_t value = lead & static_cast<unsigned char>(~sequence->lead_mask);
    for (std::size_t k = 1; k < sequence->length; ++k) {
        const auto next = static_cast<unsigned char>(bytes[k]);
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        value = (value << 6) | (next & 0x3Fu);
    }
    // Overlong forms decode to less than their length needs: C0 80 gives 0, below 0x80. Surrogates
    // and values above the Unicode range are refused here too.
    if (value < sequence->least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return 0;
    }
    // Set only on success, so after a 0 the caller's point keeps its earlier value.
    point = value;
    return sequence->length;
}

// Steps from sequence to sequence and stops at the first ill-formed one; empty input is valid.
bool is_valid_utf8(std::string_view bytes) {
    while (!bytes.empty()) {
        char32_t point = 0;
        const std::size_t length = utf8_sequence_at(bytes, point);
        if (length == 0) {
            return false;
        }
        bytes.remove_prefix(length);
    }
    return true;
}

} // namespace snag_tools

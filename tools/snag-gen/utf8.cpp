/*
 * Checks a byte string for well-formed UTF-8 in one forward pass. A byte below 0x80 passes at
 * once; any other is looked up as a lead byte in a small table, which gives the sequence's length
 * and least code point. The continuation bytes are then folded into a code point, and its range
 * decides.
 */
#include "utf8.h"

#include <cstddef>

namespace snag_gen {

namespace {

// A multi-byte sequence: its lead byte's fixed bits, its length, and the
// least code point that needs that length.
struct Sequence {
    unsigned char lead_mask;
    unsigned char lead_bits;
    std::size_t length;
    char32_t least;
};

constexpr Sequence sequences[] = {
    {0xE0, 0xC0, 2, 0x80},
    {0xF0, 0xE0, 3, 0x800},
    {0xF8, 0xF0, 4, 0x10000},
};

const Sequence *sequence_of(unsigned char lead) {
    for (const Sequence &sequence : sequences) {
        if ((lead & sequence.lead_mask) == sequence.lead_bits) {
            return &sequence;
        }
    }
    return nullptr;
}

} // namespace

bool is_valid_utf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        const Sequence *sequence = sequence_of(lead);
        if (sequence == nullptr || bytes.size() - i < sequence->length) {
            return false;
        }
        char32_t point = lead & static_cast<unsigned char>(~sequence->lead_mask);
        for (std::size_t k = 1; k < sequence->length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            point = (point << 6) | (next & 0x3Fu);
        }
        // Needs the whole code point: C0 AF decodes to 0x2F, below the 0x80 that two bytes
        // require, and ED A0 80 to the surrogate 0xD800.
        if (point < sequence->least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
            return false;
        }
        i += sequence->length;
    }
    return true;
}

} // namespace snag_gen

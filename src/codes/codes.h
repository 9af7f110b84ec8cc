// SPDX-License-Identifier: MIT
// How a code is read: offset, table part, identity bits, and the alphabet of
// table names. Every rule about the shape of a code lives here, for the
// library, both tools, the tests and the benchmarks (target snag_codes).
#pragma once

#include <snag.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace snag_internal {

inline constexpr error_code offset_mask = 0xFF;
inline constexpr error_code identity_mask = 0xFFFFFF;
inline constexpr int offset_bits = 8;

// Position p (1..63) of a name stands for name_alphabet[p - 1]; 0 is no character.
inline constexpr char name_alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_";
inline constexpr int name_field_bits = 6;
inline constexpr int name_fields = 4;
inline constexpr std::size_t max_name_length = name_fields;

static_assert(sizeof(name_alphabet) - 1 == (1U << name_field_bits) - 1);

constexpr int offset_of(error_code code) {
    return static_cast<int>(code & offset_mask);
}
constexpr error_code table_part_of(error_code code) {
    return code & ~offset_mask;
}

// Writes the name of the table part in bits 8..31 of value at out, one
// character per non-zero 6-bit field, most significant first, and returns
// the end of the name (no terminator).
constexpr char *write_table_name(char *out, error_code value) {
    const auto fields = static_cast<std::uint32_t>(value) >> offset_bits;
    for (int shift = (name_fields - 1) * name_field_bits; shift >= 0; shift -= name_field_bits) {
        const std::uint32_t position = (fields >> shift) & ((1U << name_field_bits) - 1);
        if (position != 0) {
            *out++ = name_alphabet[position - 1];
        }
    }
    return out;
}

// The alphabet position (1..63) of a character, or 0 when it is not one of
// the alphabet's.
constexpr int name_position(char character) {
    for (int index = 0; name_alphabet[index] != '\0'; ++index) {
        if (name_alphabet[index] == character) {
            return index + 1;
        }
    }
    return 0;
}

// The base of a name of alphabet characters, at most max_name_length of
// them: the name read as a number in base 64 whose digits are the positions
// of its characters, most significant first, times 256. The way back is
// write_table_name.
constexpr error_code base_of_name(std::string_view name) {
    error_code fields = 0;
    for (const char character : name) {
        fields = (fields << name_field_bits) | name_position(character);
    }
    return fields << offset_bits;
}

namespace name_rules_check {

constexpr bool comes_back(std::string_view name) {
    char shown[max_name_length] = {};
    const char *end = write_table_name(shown, base_of_name(name));
    return std::string_view(shown, static_cast<std::size_t>(end - shown)) == name;
}

// Every character of the alphabet in every field, in names of every length.
constexpr bool names_come_back() {
    for (const char character : std::string_view(name_alphabet)) {
        const char repeated[max_name_length] = {character, character, character, character};
        for (std::size_t length = 1; length <= max_name_length; ++length) {
            if (!comes_back({repeated, length})) {
                return false;
            }
        }
    }
    return true;
}

static_assert(names_come_back());

} // namespace name_rules_check

// The bits of a code that tell tables apart in the process lists: 8..23.
constexpr error_code identity_of(error_code code) {
    return table_part_of(code) & identity_mask;
}

// A process-list table covers a table part when bits 0..23 of its base are
// the part's identity; a base with any of bits 0..7 set covers none.
constexpr bool has_identity_of(const error_table &table, error_code table_part) {
    return (table.base & identity_mask) == identity_of(table_part);
}

} // namespace snag_internal

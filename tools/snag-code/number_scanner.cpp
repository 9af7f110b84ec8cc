// SPDX-License-Identifier: MIT
#include "number_scanner.h"

#include <charconv>
#include <cstdint>

namespace snag_tools {

namespace {

// Decimal digits, or hexadecimal after 0x: 64 bits take at most 20 or 16,
// and a few leading zeros are allowed beside them.
constexpr std::size_t max_digits = max_undecided - 4;

bool is_digit(char c) {
    return static_cast<unsigned char>(c - '0') < 10;
}

bool is_hex_digit(char c) {
    return is_digit(c) || static_cast<unsigned char>((c | 0x20) - 'a') < 6;
}

bool is_word(char c) {
    return is_digit(c) || static_cast<unsigned char>((c | 0x20) - 'a') < 26 || c == '_';
}

// The value of digits in base, the minus sign applied; none when it takes
// more than 64 bits (in decimal, more than error_code holds).
std::optional<error_code> value_of(std::string_view digits, int base, bool negative) {
    std::uint64_t magnitude = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, base);
    if (error != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    if (base == 10 && magnitude > static_cast<std::uint64_t>(INT64_MAX) + (negative ? 1 : 0)) {
        return std::nullopt;
    }
    return static_cast<error_code>(negative ? 0 - magnitude : magnitude);
}

} // namespace

number_scanner::number_scanner(std::string_view window, lookbehind behind, bool final)
    : window_(window), behind_(behind), final_(final) {}

char number_scanner::before(std::size_t i, std::size_t back) const {
    if (i >= back) {
        return window_[i - back];
    }
    return i + 1 == back ? behind_.last : behind_.second_last;
}

lookbehind number_scanner::behind(std::size_t at) const {
    return {before(at, 2), before(at, 1)};
}

std::size_t number_scanner::end_of_word(std::size_t from) const {
    while (from < window_.size() && is_word(window_[from])) {
        ++from;
    }
    return from;
}

std::optional<number_token> number_scanner::next() {
    const std::size_t size = window_.size();
    const char *const text = window_.data();
    while (position_ < size) {
        std::size_t first = position_;
        while (first < size && !is_digit(text[first])) {
            ++first;
        }
        if (first == size) {
            break;
        }
        const char previous = before(first, 1);
        if (is_word(previous) || (previous == '.' && is_digit(before(first, 2)))) {
            position_ = end_of_word(first); // inside a word, or a dotted number
            continue;
        }
        // A minus sign at the very start of a window is never the window's
        // first byte after a cut: the end of the one before kept it.
        const char sign_before = before(first, 2);
        const bool negative = previous == '-' && first > 0 && !is_word(sign_before) &&
                              sign_before != '.' && sign_before != '-';
        const std::size_t begin = negative ? first - 1 : first;
        const bool hexadecimal = text[first] == '0' && first + 2 < size &&
                                 (text[first + 1] | 0x20) == 'x' && is_hex_digit(text[first + 2]);
        const std::size_t digits = hexadecimal ? first + 2 : first;
        std::size_t end = digits;
        while (end < size && end - digits <= max_digits &&
               (hexadecimal ? is_hex_digit(text[end]) : is_digit(text[end]))) {
            ++end;
        }
        if (end - digits > max_digits) {
            position_ = end_of_word(end);
            continue;
        }
        // Cut by the window's end: a digit, an x, or a dot and a digit may follow.
        const bool cut =
            !final_ &&
            (end == size ||
             (end + 1 == size && (text[end] == '.' || (end == first + 1 && text[first] == '0' &&
                                                       (text[end] | 0x20) == 'x'))));
        if (cut) {
            decided_ = begin;
            position_ = size;
            return std::nullopt;
        }
        if (end < size && (is_word(text[end]) ||
                           (text[end] == '.' && end + 1 < size && is_digit(text[end + 1])))) {
            position_ = end_of_word(end);
            continue;
        }
        position_ = end;
        const auto value =
            value_of(window_.substr(digits, end - digits), hexadecimal ? 16 : 10, negative);
        if (value) {
            return number_token{begin, end, *value};
        }
    }
    position_ = size;
    // A minus sign at the end may be the sign of a number that follows.
    decided_ = !final_ && size > 0 && text[size - 1] == '-' ? size - 1 : size;
    return std::nullopt;
}

} // namespace snag_tools

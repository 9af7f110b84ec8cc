// SPDX-License-Identifier: MIT
#include "number_scanner.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace snag_tools {

namespace {

// What each byte is, in one look.
enum byte_class : std::uint8_t { digit = 1, hex_letter = 2, other_word = 4 };

constexpr std::array<std::uint8_t, 256> byte_classes = [] {
    std::array<std::uint8_t, 256> classes{};
    for (int c = '0'; c <= '9'; ++c) {
        classes[static_cast<std::size_t>(c)] = digit;
    }
    for (int c = 'a'; c <= 'z'; ++c) {
        const std::uint8_t letter = c <= 'f' ? hex_letter | other_word : other_word;
        classes[static_cast<std::size_t>(c)] = letter;
        classes[static_cast<std::size_t>(c - 'a' + 'A')] = letter;
    }
    classes['_'] = other_word;
    return classes;
}();

bool is(char c, std::uint8_t classes) {
    return (byte_classes[static_cast<unsigned char>(c)] & classes) != 0;
}

bool is_digit(char c) {
    return is(c, digit);
}

bool is_hex_digit(char c) {
    return is(c, digit | hex_letter);
}

// Whether any of the eight bytes of word is an ASCII digit: each digit
// becomes 0..9 by the exclusive or, and only a byte below 10 borrows in the
// subtraction unless a lower one borrowed already.
bool has_digit(std::uint64_t word) {
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    const std::uint64_t x = word ^ (ones * '0');
    return ((x - ones * 10) & ~x & (ones * 0x80)) != 0;
}

bool is_word(char c) {
    return is(c, digit | other_word);
}

// The value of digits in base, the minus sign applied; none when it takes
// more than 64 bits (in decimal, more than error_code holds).
std::optional<error_code> value_of(std::string_view digits, int base, bool negative) {
    // The numbers of a log are mostly short: no 18 decimal digits overflow.
    constexpr std::size_t digits_never_too_many = 18;
    std::uint64_t magnitude = 0;
    if (base == 10 && digits.size() <= digits_never_too_many) {
        for (const char c : digits) {
            magnitude = magnitude * 10 + static_cast<std::uint64_t>(c - '0');
        }
        return static_cast<error_code>(negative ? 0 - magnitude : magnitude);
    }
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
        // Most bytes of a log are no digits: eight at a time first.
        std::size_t first = position_;
        for (std::uint64_t word = 0; first + sizeof word <= size; first += sizeof word) {
            std::memcpy(&word, text + first, sizeof word);
            if (has_digit(word)) {
                break;
            }
        }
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

// SPDX-License-Identifier: MIT
// The numbers of a text that stand as words of their own: decimal, or 0x
// (or 0X) hexadecimal, either after a minus sign. The text may come in windows, one
// after another, so that a stream of any length is read in constant memory.
#pragma once

#include <snag.h>

#include <cstddef>
#include <optional>
#include <string_view>

namespace snag_tools {

struct number_token {
    std::size_t begin; // in the window: the minus sign, or the first digit
    std::size_t end;   // past the last digit
    error_code value;  // hexadecimal as a 64-bit pattern, so 0xFFFFFFFFFFFFFFFF is -1
};

// The two bytes before a window, as far as the rules look back; a line end
// at the start of a text.
struct lookbehind {
    char second_last = '\n';
    char last = '\n';
};

// The most digits of a number, decimal or hexadecimal after 0x: 64 bits
// take at most 20 or 16, and a few leading zeros are allowed beside them.
inline constexpr std::size_t max_digits = 24;

// The most bytes at the end of a window that may be left undecided: a minus
// sign, 0x, the most digits a number may have, and a dot after them.
inline constexpr std::size_t max_undecided = 1 + 2 + max_digits + 1;

// A number stands as a word of its own when no letter, digit or _ touches
// it (in ASCII), and it is no piece of a dotted number such as 3.14 or
// 1.2.3. A minus sign is its own when no letter, digit, _, dot or minus
// sign comes before it. A run of more than max_digits digits is no number,
// nor is a decimal one past the range of error_code.
class number_scanner {
  public:
    // window comes after the bytes that behind describes; final when nothing
    // follows it.
    number_scanner(std::string_view window, lookbehind behind, bool final);

    // The next number of the window, in order; none when no more is there.
    std::optional<number_token> next();

    // Once next has given none: the length of the part of the window that
    // is decided. The rest, at most max_undecided bytes (a number, or a
    // minus sign, that the end of the window may have cut), must come again
    // at the start of the next window. The whole window when final.
    std::size_t decided() const { return decided_; }

    // The two bytes before position at of the window.
    lookbehind behind(std::size_t at) const;

  private:
    // The byte back (1 or 2) places before position i.
    char before(std::size_t i, std::size_t back) const;
    std::size_t end_of_word(std::size_t from) const;

    std::string_view window_;
    lookbehind behind_;
    bool final_;
    std::size_t position_ = 0;
    std::size_t decided_ = 0;
};

} // namespace snag_tools

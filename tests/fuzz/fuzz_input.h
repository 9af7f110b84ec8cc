// SPDX-License-Identifier: MIT
// Reads a fuzz input as a stream of small values. Past the end every value is
// zero and every text empty, so any input, however short, is a valid script.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

namespace snag_fuzz {

class fuzz_input {
  public:
    fuzz_input(const std::uint8_t *data, std::size_t size) : data_(data), left_(size) {}

    bool empty() const { return left_ == 0; }

    // The next sizeof(T) bytes (fewer at the end, zero-filled) as a T.
    template <typename T>
    T take() {
        static_assert(std::is_integral_v<T>);
        std::make_unsigned_t<T> bits = 0;
        const std::size_t n = left_ < sizeof bits ? left_ : sizeof bits;
        if (n > 0) { // an empty input may have no data pointer at all
            std::memcpy(&bits, data_, n);
            advance(n);
        }
        return static_cast<T>(bits);
    }

    std::uint8_t byte() { return take<std::uint8_t>(); }

    // A choice among `choices` values, 0..choices-1.
    unsigned choice(unsigned choices) { return byte() % choices; }

    // A text: a 16-bit length (cut to max_length and to what is left), then
    // that many bytes. An embedded zero byte ends the C text early, as it
    // would for a caller.
    std::string text(std::size_t max_length) {
        std::size_t length = take<std::uint16_t>() % (max_length + 1);
        if (length > left_) {
            length = left_;
        }
        if (length == 0) {
            return {};
        }
        std::string result(reinterpret_cast<const char *>(data_), length);
        advance(length);
        return result;
    }

  private:
    void advance(std::size_t n) {
        data_ += n;
        left_ -= n;
    }

    const std::uint8_t *data_;
    std::size_t left_;
};

} // namespace snag_fuzz

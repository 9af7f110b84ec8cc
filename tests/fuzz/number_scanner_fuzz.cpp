// SPDX-License-Identifier: MIT
// snag-code's number scanner, fed one text whole and in windows cut at
// places that the input chooses, as --annotate feeds it what each read
// brings after what the window before left undecided: the numbers found,
// where they stand and their values, are the same both ways, and every
// window leaves at most max_undecided bytes for the next.
//
// The input: a byte that gives how many window lengths follow (1 to 15),
// those lengths (1 to 256 bytes each, taken in turn), a byte whose low bit
// says whether the end comes with the last piece of the text or after it,
// in a window of what was left (as --annotate's last read brings nothing),
// and the text, after its length in two bytes.
#include "fuzz_check.h"
#include "fuzz_input.h"
#include "number_scanner.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using snag_tools::lookbehind;
using snag_tools::max_undecided;
using snag_tools::number_scanner;
using snag_tools::number_token;

struct found {
    std::size_t begin; // in the whole text
    std::size_t end;
    error_code value;

    bool operator==(const found &) const = default;
};

std::vector<found> whole(std::string_view text) {
    std::vector<found> numbers;
    number_scanner scanner(text, lookbehind{}, true);
    while (const auto token = scanner.next()) {
        numbers.push_back({token->begin, token->end, token->value});
    }
    FUZZ_CHECK(scanner.decided() == text.size());
    return numbers;
}

// As the annotator reads: each window is what the last one left undecided
// and the next piece of the text; the end comes with the last piece or as
// a window of what is left alone.
std::vector<found> in_windows(std::string_view text, const std::vector<std::size_t> &lengths,
                              bool end_with_last_piece) {
    std::vector<found> numbers;
    std::string window;
    lookbehind behind;
    std::size_t offset = 0; // of the window in the text
    std::size_t read = 0;   // of the text, so far
    for (std::size_t piece = 0;; ++piece) {
        const std::size_t length = std::min(lengths[piece % lengths.size()], text.size() - read);
        window.append(text.substr(read, length));
        read += length;
        const bool final = read == text.size() && (end_with_last_piece || length == 0);
        number_scanner scanner(window, behind, final);
        while (const auto token = scanner.next()) {
            FUZZ_CHECK(token->begin < token->end && token->end <= window.size());
            numbers.push_back({offset + token->begin, offset + token->end, token->value});
        }
        const std::size_t decided = scanner.decided();
        FUZZ_CHECK(decided <= window.size());
        FUZZ_CHECK(window.size() - decided <= max_undecided);
        if (final) {
            FUZZ_CHECK(decided == window.size());
            return numbers;
        }
        behind = scanner.behind(decided);
        offset += decided;
        window.erase(0, decided);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    snag_fuzz::fuzz_input input(data, size);
    std::vector<std::size_t> lengths;
    for (unsigned count = 1 + input.choice(15); count > 0; --count) {
        lengths.push_back(1 + input.byte());
    }
    const bool end_with_last_piece = (input.byte() & 1) != 0;
    const std::string text = input.text(65535);
    FUZZ_CHECK(in_windows(text, lengths, end_with_last_piece) == whole(text));
    return 0;
}

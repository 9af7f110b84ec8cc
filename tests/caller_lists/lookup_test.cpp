// SPDX-License-Identifier: MIT
#include "codes.h"
#include "owned_list.h"
#include "process_state.h"
#include "small_texts.h"

#include <snag.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace {

using snag_test::owned_list;

// Codes are signed: these two ends let the tests check that finding a code's offset in a table
// neither overflows nor wraps round.
constexpr error_code max_code = std::numeric_limits<error_code>::max();
constexpr error_code min_code = std::numeric_limits<error_code>::min();

using snag_test::a_texts;
using snag_test::b_texts;
const char *const negative_texts[] = {"n0", "n1", "n2", "n3", "n4"};

// The text is compared as a pointer, so a lookup passes only when it returns the very entry of the
// caller's array. A copy with the same characters would fail.
struct lookup_case {
    error_code code;
    const char *text; // null: no table covers the code
};

// The first two tables overlap at 102: a_texts covers 100 to 102 and b_texts covers 102 to 106.
// Code 102 must give a_texts[2] because that table was added first, while 103 lies past its count
// and falls through to b_texts[103 - 102]. The negative base covers -10 to -6. Code 356 shares its
// low byte with 100 and must still find nothing.
TEST(ListLookup, FirstTableCoveringTheWholeRangeAnswers) {
    owned_list list;
    list.add(a_texts, 3, 100);
    list.add(b_texts, 5, 102);
    list.add(negative_texts, 5, -10);
    const lookup_case cases[] = {
        {99, nullptr},           {100, a_texts[0]},   {102, a_texts[2]},
        {103, b_texts[1]},       {104, b_texts[2]},   {106, b_texts[4]},
        {107, nullptr},          {-11, nullptr},      {-10, negative_texts[0]},
        {-6, negative_texts[4]}, {-5, nullptr},       {0, nullptr},
        {100 + 256, nullptr},    {max_code, nullptr}, {min_code, nullptr},
    };
    for (const lookup_case &c : cases) {
        EXPECT_EQ(snag_right(list.head, c.code), c.text) << "code " << c.code;
    }
}

// Each table in a list of its own, so that a table which wrongly claims a
// code shows.
TEST(ListLookup, TablesAtTheEndsOfTheRangeKeepTheirCodes) {
    // With base max_code - 2 and count 5, just entries 0 to 2 have a code, since base + count lies
    // past the end of the type. Code min_code is the trap: min_code - (max_code - 2) wraps to 3,
    // which is below 5, so a lookup that trusted the wrapped difference would answer "e3".
    const char *const texts[] = {"e0", "e1", "e2", "e3", "e4"};
    const struct {
        error_code base;
        std::int32_t count;
        error_code code;
        int entry; // -1: not covered
    } cases[] = {
        {max_code - 2, 5, max_code, 2},      {max_code - 2, 5, max_code - 2, 0},
        {max_code - 2, 5, max_code - 3, -1}, {max_code - 2, 5, min_code, -1},
        {min_code, 3, min_code + 2, 2},      {min_code, 3, min_code, 0},
        {min_code, 3, min_code + 3, -1},     {min_code, 3, max_code, -1},
    };
    for (const auto &c : cases) {
        owned_list list;
        list.add(texts, c.count, c.base);
        EXPECT_EQ(snag_right(list.head, c.code), c.entry < 0 ? nullptr : texts[c.entry])
            << "base " << c.base << ", count " << c.count << ", code " << c.code;
    }
}

// The tables that cover nothing come first and share base 50 with the real one, so a wrong claim
// by either would hide t0. Code 1000 catches a count of -1 read as a huge unsigned number. Each
// table needs an array of its own, because an array already in the list is not added again.
TEST(ListLookup, ZeroOrNegativeCountCoversNothing) {
    const char *const empty_texts[] = {"never"};
    const char *const negative_count_texts[] = {"never either"};
    const char *const texts[] = {"t0", "t1"};
    owned_list list;
    list.add(empty_texts, 0, 50);
    list.add(negative_count_texts, -1, 50);
    list.add(texts, 2, 50);
    const lookup_case cases[] = {
        {49, nullptr}, {50, texts[0]}, {51, texts[1]}, {52, nullptr}, {1000, nullptr},
    };
    for (const lookup_case &c : cases) {
        EXPECT_EQ(snag_right(list.head, c.code), c.text) << "code " << c.code;
    }
}

TEST(ListLookup, EmptyListCoversNothing) {
    for (const error_code code : {error_code{0}, error_code{1}, error_code{256}, min_code}) {
        EXPECT_EQ(snag_right(nullptr, code), nullptr) << "code " << code;
        // The four x bytes have no terminator, so the comparison by size below shows that a failed
        // copy does not even write an empty string.
        char buffer[4] = {'x', 'x', 'x', 'x'};
        EXPECT_EQ(snag_right_r(nullptr, code, buffer, sizeof buffer), nullptr);
        EXPECT_EQ(std::string(buffer, sizeof buffer), "xxxx");
    }
    // A null head is a valid empty list to free; owned_list relies on this when a test adds
    // nothing.
    free_error_table(nullptr);
}

// Returns the same text whatever it is given, so one call to the translator anywhere in a lookup
// would show in the result.
const char *shout(const char *) {
    return "TRANSLATED";
}

// Only the caller's list counts: no system texts, no translator, and the
// process-wide lists are not searched.
TEST(ListLookup, ProcessWideStateIsIgnored) {
    snag_test::process_state saved;
    // Based at 0, these texts sit on the codes of system errors: code 1 must give "s1" and not the
    // system's text for error 1.
    const char *const system_range_texts[] = {"s0", "s1", "s2"};
    const error_table process_table{a_texts, snag_internal::base_of_name("demo"), 3};
    et_list process_node{nullptr, &process_table};
    snag_test::link_front(_et_list, process_node);
    set_snag_gettext(shout);

    owned_list list;
    list.add(system_range_texts, 3, 0);
    EXPECT_EQ(snag_right(list.head, 1), system_range_texts[1]);
    // The code is covered by the table just linked into _et_list, so null here shows that the
    // process-wide list was not consulted.
    EXPECT_EQ(snag_right(list.head, process_table.base + 1), nullptr);
    char buffer[8];
    ASSERT_EQ(snag_right_r(list.head, 2, buffer, sizeof buffer), buffer);
    EXPECT_STREQ(buffer, "s2");
}

// A buffer between guard bytes: shows every byte that a call wrote.
class guarded_buffer {
  public:
    // The largest length a test may pass to a copying call; anything beyond it would run into the
    // guard bytes behind the room.
    static constexpr std::size_t room = 32;

    guarded_buffer() { bytes_.fill(guard); }
    char *data() { return bytes_.data() + guard_size; }
    // Built with an explicit length so that terminators and zero fill stay in the result and can
    // be compared.
    std::string first(std::size_t length) { return std::string(data(), length); }
    // True when no byte outside the first `length` bytes of data() changed.
    bool untouched_beyond(std::size_t length) const {
        // Scans the whole array, the 16 bytes before data() included, so a write in front of the
        // buffer shows as well. With length 0 no byte counts as inside, and the answer is true
        // only if nothing at all was written.
        for (std::size_t i = 0; i < bytes_.size(); ++i) {
            const bool inside = i >= guard_size && i < guard_size + length;
            if (!inside && bytes_[i] != guard) {
                return false;
            }
        }
        return true;
    }

  private:
    // No text copied in these tests contains this character, so a stray byte of text cannot pass
    // for an untouched one.
    static constexpr char guard = '#';
    static constexpr std::size_t guard_size = 16;
    std::array<char, guard_size + room + guard_size> bytes_;
};

const char *const long_texts[] = {"0123456789"};

// The text has ten characters. Length 10 therefore loses the last one to the terminator, 11 is the
// first length that holds it whole, and 20 leaves ten zero bytes after it. Length 1 has room for
// the terminator alone.
TEST(ListCopy, CutsToLengthMinusOneAndZeroFillsUpToLength) {
    owned_list list;
    list.add(long_texts, 1, 700);
    // The expected bytes are given with their size, since a string built from the literal alone
    // would stop at its first zero byte.
    const struct {
        std::size_t length;
        std::string bytes;
    } cases[] = {
        {1, std::string(1, '\0')},
        {4, std::string("012\0", 4)},
        {10, std::string("012345678\0", 10)},
        {11, std::string("0123456789\0", 11)},
        {20, std::string("0123456789") + std::string(10, '\0')},
        {guarded_buffer::room,
         std::string("0123456789") + std::string(guarded_buffer::room - 10, '\0')},
    };
    for (const auto &c : cases) {
        guarded_buffer buffer;
        EXPECT_EQ(snag_right_r(list.head, 700, buffer.data(), c.length), buffer.data());
        EXPECT_EQ(buffer.first(c.length), c.bytes) << "length " << c.length;
        EXPECT_TRUE(buffer.untouched_beyond(c.length)) << "length " << c.length;
    }
}

// Null comes back for two separate reasons, an uncovered code and a zero length, and 701 with
// length 0 combines them. The buffer is checked from its first byte, so not even a terminator may
// be written.
TEST(ListCopy, WritesNothingWhenItReturnsNull) {
    owned_list list;
    list.add(long_texts, 1, 700);
    const struct {
        error_code code;
        std::size_t length;
    } cases[] = {
        {701, guarded_buffer::room}, // no table covers the code
        {699, 1},
        {700, 0}, // covered, but no room even for the terminator
        {701, 0},
    };
    for (const auto &c : cases) {
        guarded_buffer buffer;
        EXPECT_EQ(snag_right_r(list.head, c.code, buffer.data(), c.length), nullptr)
            << "code " << c.code << ", length " << c.length;
        EXPECT_TRUE(buffer.untouched_beyond(0)) << "code " << c.code << ", length " << c.length;
    }
}

} // namespace

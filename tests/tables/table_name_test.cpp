// SPDX-License-Identifier: MIT
#include <snag.h>

#include <cstdint>
#include <gtest/gtest.h>
#include <string>

namespace {

struct name_case {
    error_code value;
    const char *name;
};

// Six bits for each position, above the offset byte. Position 1 is "A", 27 is "a", 53 is "0" and
// 63 is "_"; 0 stands for no character.
constexpr error_code fields(int a, int b, int c, int d) {
    return ((((error_code{a} * 64 + b) * 64 + c) * 64) + d) * 256;
}

TEST(ErrorTableName, NamesTheTablePartFromBits8To31) {
    // Zero positions are skipped wherever they stand, so 256 and 1 << 26 both read "A". 0x79F9E9
    // splits into 30, 31, 39, 41, which spell "demo".
    const name_case cases[] = {
        {0, ""},
        {0xFF, ""},
        {error_code{1} << 32, ""},
        {256, "A"},
        {error_code{1} << 26, "A"},
        {(error_code{1} << 32) + 256, "A"},
        {-1, "____"},
        {-256, "____"},
        {fields(1, 0, 2, 3), "ABC"},
        {fields(0, 0, 0, 27), "a"},
        {fields(0, 0, 0, 53), "0"},
        {fields(0, 0, 0, 62), "9"},
        {0x79F9E900, "demo"},
        {0x79F9E9FF, "demo"},
        {INT64_MIN, ""},
    };
    for (const name_case &c : cases) {
        EXPECT_EQ(std::string(error_table_name(c.value)), c.name) << "value " << c.value;
    }
}

// A later call overwrites the earlier name.
TEST(ErrorTableName, ReturnsOneBufferOnOneThread) {
    const char *first = error_table_name(256);
    const char *second = error_table_name(0x79F9E900);
    EXPECT_EQ(first, second);
    EXPECT_STREQ(first, "demo");
}

} // namespace

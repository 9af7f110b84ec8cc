// SPDX-License-Identifier: MIT
// The rule from a table name to its base, which the library, both tools and
// the tests share (snag_internal::base_of_name): the literal bases below pin
// it, since codes already built into programs carry them and a changed rule
// would otherwise pass against itself; and every base comes back to its name
// through the library's error_table_name and the tools' table_name_of.
#include "codes.h"
#include "table_name.h"

#include <snag.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

constexpr std::string_view alphabet = snag_internal::name_alphabet;

static_assert(snag_internal::base_of_name("demo") == 0x79F9E900);

TEST(TableBase, KnownNames) {
    const struct {
        const char *name;
        error_code base;
    } cases[] = {
        {"demo", 0x79F9E900},
        {"A", 256},
        {"_", 63 * 256},
        {"ABC", ((1 * 64 + 2) * 64 + 3) * 256},
        {"z9", (52 * 64 + 62) * 256},
        {"____", 0xFFFFFF00},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(snag_internal::base_of_name(c.name), c.base) << c.name;
        EXPECT_STREQ(error_table_name(c.base), c.name);
        EXPECT_EQ(snag_tools::table_name_of(c.base + 0xFF), c.name);
    }
}

// Every name of one to three characters, and the four-character names that
// vary in their first and last, come back from the library unchanged.
TEST(TableBase, NamesComeBackFromTheLibrary) {
    std::string name;
    int mismatches = 0;
    const auto check = [&] {
        if (name != error_table_name(snag_internal::base_of_name(name)) && ++mismatches <= 5) {
            ADD_FAILURE() << name << " shows as "
                          << error_table_name(snag_internal::base_of_name(name));
        }
    };
    for (const char a : alphabet) {
        name = {a};
        check();
        for (const char b : alphabet) {
            name = {a, b};
            check();
            for (const char c : alphabet) {
                name = {a, b, c};
                check();
            }
            name = {a, 'm', 'o', b};
            check();
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(TableBase, SaysWhatIsWrongWithAName) {
    const struct {
        const char *name;
        const char *problem;
    } cases[] = {
        {"", "table name is empty"},
        {"d-k", "table name 'd-k' has '-', which is not one of A-Z a-z 0-9 _"},
        {"disks", "table name 'disks' is longer than 4 characters"},
        {"a\x1b", "table name 'a\\x1B' has 0x1B, which is not one of A-Z a-z 0-9 _"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(snag_tools::table_name_problem(c.name).value_or("none"), c.problem);
    }
    EXPECT_FALSE(snag_tools::table_name_problem("z9_A"));
}

} // namespace

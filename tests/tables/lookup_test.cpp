// SPDX-License-Identifier: MIT
#include "codes.h"
#include "demo_table.h"
#include "process_state.h"

#include <snag.h>

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

using snag_test::link_front;

using snag_test::demo;

// The table part whose name has the alphabet positions a, b, c, d.
constexpr error_code fields_code(int a, int b, int c, int d) {
    // Each position takes six bits, so d lands in bits 8 to 13 and a in bits 26 to 31; the low
    // byte stays free for the offset. Positions 1, 0, 2, 3 give 262275 * 256 = 67142400. Widening
    // a first matters: from a = 32 on, the product would overflow a 32-bit int.
    return ((((error_code{a} * 64 + b) * 64 + c) * 64) + d) * 256;
}

using snag_test::demo_texts;
// One entry more than demo_texts, so offset 3 tells a table of four from a table of three.
const char *const other_texts[] = {"other zero", "other one", "other two", "other three"};

class Lookup : public ::testing::Test {
  protected:
    // The lists start empty, so a test's answers depend on the tables it links itself.
    void SetUp() override {
        _et_list = nullptr;
        _et_dynamic_list = nullptr;
        set_snag_gettext(nullptr);
    }
    // Constructed with the fixture, before SetUp overwrites the lists and the translator, and
    // destroyed after the nodes on the test body's stack are gone.
    snag_test::process_state saved_;
};

TEST_F(Lookup, SystemCodesGetTheCLibraryText) {
    // 255 is the last system code; 256 is already offset 0 of the table part "A".
    for (const int code : {0, 1, ENOENT, ENOMEM, 17, 133, 200, 255}) {
        const std::string expected = std::strerror(code);
        EXPECT_EQ(error_message(code), expected) << "code " << code;
    }
}

TEST_F(Lookup, SystemCodesNeverConsultTheLists) {
    // A table with base 0 would cover 0..255 if the lists were searched.
    const error_table base_zero{demo_texts, 0, 3};
    // Were this node searched, code 1 would read "one" instead of the C library's text.
    et_list node{nullptr, &base_zero};
    link_front(_et_list, node);
    EXPECT_EQ(std::string(error_message(1)), std::strerror(1));
}

TEST_F(Lookup, FallbackTexts) {
    // 300 is 256 + 44, so part "A" and offset 44. In -1 every bit is set, which gives four
    // positions of 63 and offset 255. Bit 32 lies above the name, so that name is empty and two
    // spaces remain. Offset 9 follows 10, so a digit left over in the reused buffer would show.
    const struct {
        error_code code;
        const char *text;
    } cases[] = {
        {300, "Unknown code A 44"},
        {demo + 7, "Unknown code demo 7"},
        {demo + 10, "Unknown code demo 10"},
        {demo + 9, "Unknown code demo 9"},
        {demo + 99, "Unknown code demo 99"},
        {demo + 105, "Unknown code demo 105"},
        {demo + 100, "Unknown code demo 100"},
        {demo + 200, "Unknown code demo 200"},
        {-1, "Unknown code ____ 255"},
        {(error_code{1} << 32) + 5, "Unknown code  5"},
        {(error_code{1} << 32) + 0, "Unknown code  0"},
        {fields_code(1, 0, 2, 3) + 250, "Unknown code ABC 250"},
    };
    for (const auto &c : cases) {
        EXPECT_STREQ(error_message(c.code), c.text) << "code " << c.code;
    }
}

// The second call overwrites the text the first one returned, so a caller that needs both must
// copy the first.
TEST_F(Lookup, FallbacksOfOneThreadShareOneBuffer) {
    const char *first = error_message(demo + 1);
    const char *second = error_message(demo + 2);
    EXPECT_EQ(first, second);
    EXPECT_STREQ(first, "Unknown code demo 2");
}

TEST_F(Lookup, FallbackLeavesTheTableNameBufferAlone) {
    const char *name = error_table_name(256);
    EXPECT_STREQ(error_message(demo + 1), "Unknown code demo 1");
    EXPECT_STREQ(name, "A");
}

// Comparing pointers shows that a lookup hands out the table's own string, not a copy. With a
// count of 3, offsets 0 to 2 are answered and 3 falls back.
TEST_F(Lookup, FindsTablesOfTheStaticList) {
    const error_table table{demo_texts, demo, 3};
    et_list node{nullptr, &table};
    link_front(_et_list, node);
    EXPECT_EQ(error_message(demo + 0), demo_texts[0]);
    EXPECT_EQ(error_message(demo + 2), demo_texts[2]);
    EXPECT_STREQ(error_message(demo + 3), "Unknown code demo 3");
}

TEST_F(Lookup, MatchesIdentityBitsOnly) {
    // Bits 24..63 of the base play no part; low bits set in a base never match.
    const error_table high_bits{demo_texts, demo + (error_code{0x5A} << 24) + (error_code{1} << 40),
                                3};
    // Code 257 has the identity 256, which differs from this base of 257, so the lookup passes the
    // table by.
    const error_table low_bits{other_texts, 256 + 1, 4};
    et_list high_node{nullptr, &high_bits};
    et_list low_node{nullptr, &low_bits};
    link_front(_et_list, high_node);
    link_front(_et_list, low_node);
    EXPECT_EQ(error_message(demo + 1), demo_texts[1]);
    EXPECT_STREQ(error_message(256 + 1), "Unknown code A 1");
    // The code's own high bits are ignored too.
    EXPECT_EQ(error_message((error_code{7} << 48) + demo + 2), demo_texts[2]);
}

TEST_F(Lookup, ShortStaticTableHandsOnToTheDynamicList) {
    const error_table short_table{demo_texts, demo, 3};
    const error_table longer_static{other_texts, demo, 4};
    const error_table dynamic_table{other_texts, demo, 4};
    et_list short_node{nullptr, &short_table};
    et_list later_static{nullptr, &longer_static};
    et_list dynamic_node{nullptr, &dynamic_table};
    link_front(_et_list, later_static);
    link_front(_et_list, short_node); // searched first
    // Only the first static table with the identity is consulted...
    EXPECT_STREQ(error_message(demo + 3), "Unknown code demo 3");
    // ...and when it is too short the dynamic list can still answer.
    link_front(_et_dynamic_list, dynamic_node);
    EXPECT_EQ(error_message(demo + 3), other_texts[3]);
    // Both lists have a text for offset 1; getting "one" shows that the static list is asked
    // first.
    EXPECT_EQ(error_message(demo + 1), demo_texts[1]);
}

// The older table has a text for offset 3, but the newer one stands in front and its count of 3
// ends the search.
TEST_F(Lookup, OnlyTheNewestDynamicTableWithAnIdentityIsConsulted) {
    const error_table older{other_texts, demo, 4};
    const error_table newer{demo_texts, demo, 3};
    et_list older_node{nullptr, &older};
    et_list newer_node{nullptr, &newer};
    link_front(_et_dynamic_list, older_node);
    link_front(_et_dynamic_list, newer_node);
    EXPECT_EQ(error_message(demo + 1), demo_texts[1]);
    EXPECT_STREQ(error_message(demo + 3), "Unknown code demo 3");
}

TEST_F(Lookup, TablesOfNoOrNegativeCountNeverAnswer) {
    // Taken as unsigned, a count of -1 would be 4294967295 and offset 0 would be answered.
    for (const int count : {0, -1, -256, INT32_MIN}) {
        const error_table table{demo_texts, demo, count};
        et_list node{nullptr, &table};
        _et_list = &node;
        EXPECT_STREQ(error_message(demo + 0), "Unknown code demo 0") << "count " << count;
        // The node dies at the end of this round, so the list must let go of it first.
        _et_list = nullptr;
    }
}

const char *shout(const char *text) {
    // Static, because the returned pointer has to outlive the call; the next call replaces the
    // text.
    static std::string last;
    last = std::string("!") + text;
    return last.c_str();
}

TEST_F(Lookup, TranslatorSeesTableTextsOnly) {
    const error_table table{demo_texts, demo, 3};
    et_list node{nullptr, &table};
    link_front(_et_list, node);

    EXPECT_EQ(set_snag_gettext(shout), nullptr);
    EXPECT_STREQ(error_message(demo + 1), "!one");
    EXPECT_EQ(std::string(error_message(ENOENT)), std::strerror(ENOENT));
    EXPECT_STREQ(error_message(demo + 9), "Unknown code demo 9");

    // The swap returns the translator it replaces, and with none installed the table's own pointer
    // comes back.
    EXPECT_EQ(set_snag_gettext(nullptr), shout);
    EXPECT_EQ(error_message(demo + 1), demo_texts[1]);
}

// Finds a text of its own for "one" only.
const char *translate_one(const char *text) {
    return std::strcmp(text, "one") == 0 ? "eins" : nullptr;
}

TEST_F(Lookup, TranslatorWithoutATextLeavesTheTableText) {
    const error_table table{demo_texts, demo, 3};
    et_list node{nullptr, &table};
    link_front(_et_list, node);
    set_snag_gettext(translate_one);
    EXPECT_STREQ(error_message(demo + 1), "eins");
    // For "two" the translator returns null, which means no translation and not an empty text.
    EXPECT_EQ(error_message(demo + 2), demo_texts[2]);
}

} // namespace

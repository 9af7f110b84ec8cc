// SPDX-License-Identifier: MIT
// Help lines as the parser takes them, and as the normalised description
// and the embedded record carry them back.
#include "description.h"
#include "embedded_record.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace snag_tools;

// Feeds short descriptions that carry help lines to parse_description and checks the text, the
// line numbers and the errors that come out. The round trip goes from text to table_description,
// then out through normalised_description or description_record and back through the parser or
// description_of_record. Two of the tests share the description with_help, so the help they expect
// must follow any change to it. Errors met while reading a record are caught as description_error,
// with line and message checked apart.
TEST(HelpLines, GiveTheTextAfterTheMarkAsItIs) {
    const struct {
        const char *what;
        std::string lines; // after an entry's line
        std::string help;
    } cases[] = {
        {"none", "", ""},
        {"one line, indented", "    > Free space.\n", "Free space."},
        {"no blank after the mark", ">Free space.\n", "Free space."},
        {"a second blank is kept", ">  two blanks\n", " two blanks"},
        {"paragraphs", "> One.\n>\n> Two.\n", "One.\n\nTwo."},
        {"a trailing empty line is kept", "> One.\n>\n", "One.\n"},
        {"comments and quotes are text", "> See # 4, \"quoted\", \\n.\n",
         "See # 4, \"quoted\", \\n."},
        {"tabs and UTF-8", "> a\tb \xc3\xa9\n", "a\tb \xc3\xa9"},
        {"CR LF lines", "> One.\r\n> Two.\r\n", "One.\nTwo."},
        {"trailing blanks are kept", "> One.  \n", "One.  "},
        {"at the bound", "> " + std::string(65535, 'h') + "\n>\n", std::string(65535, 'h') + "\n"},
    };
    // The lines go between entries A and B, so a case fails both when A's help is wrong and when a
    // help line spills over into the next entry.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const table_description description =
            parse_description("table t\nA \"a\"\n" + c.lines + "B \"b\"\n");
        // An assertion and not an expectation, because the lines below index both entries.
        ASSERT_EQ(description.entries.size(), 2U);
        EXPECT_EQ(description.entries[0].help, c.help);
        EXPECT_EQ(description.entries[1].help, "");
        EXPECT_EQ(description.entries[1].line, 3 + static_cast<int>(help_lines(c.help).size()));
    }
}

TEST(HelpLines, LeaveMessagesThatHoldTheMarkAlone) {
    // A mark inside the double quotes belongs to the message; only one that begins a line, after
    // optional blanks, starts help.
    const table_description description = parse_description("table t\nA \"x > y\"\n> z\nB \">\"\n");
    EXPECT_EQ(description.entries[0].text, "x > y");
    EXPECT_EQ(description.entries[0].help, "z");
    EXPECT_EQ(description.entries[1].text, ">");
    EXPECT_EQ(description.entries[1].help, "");
}

// Holds what a round trip could lose: an escape in a message, indented marks, an empty help line
// in the middle and one at the end, a second blank after the mark, and entries with no help.
const char *const with_help = "table t\n"
                              "prefix T_\n"
                              "A \"a\\tb\"\n"
                              "    > One.\n"
                              "    >\n"
                              "    >  Two, indented.\n"
                              "    >\n"
                              "B \"b\"\n"
                              "C \"c\"\n";

// Compares what a description means and leaves out the line numbers, which differ after a round
// trip: the record's heading comment alone moves each entry down by one. The size assertion
// returns from this helper only, before the loop could index past the shorter list.
void expect_same(const table_description &a, const table_description &b) {
    EXPECT_EQ(a.table, b.table);
    EXPECT_EQ(a.prefix, b.prefix);
    ASSERT_EQ(a.entries.size(), b.entries.size());
    for (std::size_t i = 0; i < a.entries.size(); ++i) {
        EXPECT_EQ(a.entries[i].identifier, b.entries[i].identifier);
        EXPECT_EQ(a.entries[i].text, b.entries[i].text);
        EXPECT_EQ(a.entries[i].help, b.entries[i].help);
    }
}

TEST(HelpLines, ReadBackFromTheNormalisedDescriptionAndTheRecord) {
    const table_description description = parse_description(with_help);
    EXPECT_EQ(description.entries[0].help, "One.\n\n Two, indented.\n");
    expect_same(parse_description(normalised_description(description)), description);
    // The result is optional, so it is asserted before it is dereferenced.
    const auto from_record = description_of_record(description_record(description));
    ASSERT_TRUE(from_record);
    expect_same(*from_record, description);
}

// A reader that knows no help lines takes the record's for comments, and
// finds the description without them.
TEST(HelpLines, AreCommentsInTheRecord) {
    const table_description description = parse_description(with_help);
    const std::string record = description_record(description);
    // The indentation before the mark is gone, while the blanks after it and the last empty help
    // line stay. The tab of A's message is written as an escape again.
    EXPECT_EQ(record, "# snag table description 1\n"
                      "table t\n"
                      "prefix T_\n"
                      "A \"a\\tb\"\n"
                      "#> One.\n"
                      "#>\n"
                      "#>  Two, indented.\n"
                      "#>\n"
                      "B \"b\"\n"
                      "C \"c\"\n");
}

// Help lines in a record are checked as in a file, with the record's lines.
TEST(HelpLines, InARecordAreCheckedAsInAFile) {
    const struct {
        std::string record;
        int line;
        std::string what;
    } cases[] = {
        {"# snag table description 1\ntable t\n#> early\nA \"a\"\n", 3,
         "help line before the first entry"},
        {"# snag table description 1\ntable t\nA \"a\"\n#> caf\xe9\n", 4,
         "help line is not valid UTF-8"},
        {"# snag table description 1\ntable t\nA \"a\"\n\n#> late\n", 5,
         "help line separated from its entry by a blank or comment line"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        try {
            (void)description_of_record(c.record);
            // Reached only when the record was accepted without an exception.
            ADD_FAILURE() << "taken";
        } catch (const description_error &error) {
            EXPECT_EQ(error.line(), c.line);
            // The message comes without the line number. One side is a std::string, so the texts
            // are compared and not the pointers.
            EXPECT_EQ(error.what(), c.what);
        }
    }
}

} // namespace

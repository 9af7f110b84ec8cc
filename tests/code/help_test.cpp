// SPDX-License-Identifier: MIT
// snag-code -x: the help of each code below its line, in JSON as a member,
// below the lines of an annotated input; and --search through help texts.
#include "code_run.h"
#include "fixtures.h"
#include "json.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace snag_code_test;
using snag_test::text_of;

// Runs the program on the copy and disk descriptions and compares its output with text assembled
// here. The two help texts are shared by the tests and must match what copy_errors holds. block()
// lays a help text out as the program should print it, after four spaces below a code's own line
// and after "-- " below an annotated one, while JSON carries the text as it is, line breaks
// included.
const std::string full = std::to_string(copy_base);
const std::string ready = std::to_string(copy_base + 1);
const std::string full_help = "The volume that holds the output has no space left.\n"
                              "Free space on it, or copy to another volume.";
// The empty line in the middle must come out as a line holding the prefix alone, not be dropped.
const std::string ready_help = "The device is still starting, or holds no medium.\n"
                               "\n"
                               "Wait until it is ready, then copy again.";

// The help lines as -x writes them, each after start.
std::string block(const std::string &help, const std::string &start) {
    std::string lines;
    for (std::size_t begin = 0;;) {
        const std::size_t end = help.find('\n', begin);
        // On the last line end is npos, so the length exceeds what remains and substr stops at the
        // end of the text. With "-- ", the help "a\n\nb" gives "-- a", "-- " and "-- b"; an empty
        // help still gives one line, the bare prefix.
        lines += start + help.substr(begin, end - begin) + "\n";
        if (end == std::string::npos) {
            return lines;
        }
        begin = end + 1;
    }
}

TEST(SnagCodeHelp, FollowsEachCodesLineIndented) {
    const std::string unknown = std::to_string(copy_base + 7);
    // The codes with help stand first and third, between codes without, so help put below the
    // wrong line or gathered at the end changes the output.
    const std::vector<std::string> codes = {full, "2", ready, unknown, std::to_string(disk_base)};
    const auto plain = run_code(joined({"-f", copy_errors, "-f", disk_errors}, codes));
    const auto lines = lines_of(plain.out);
    ASSERT_EQ(lines.size(), 5U) << plain.out;
    const std::string expected = lines[0] + "\n" + block(full_help, "    ") + lines[1] + "\n" +
                                 lines[2] + "\n" + block(ready_help, "    ") + lines[3] + "\n" +
                                 lines[4] + "\n";
    for (const char *option : {"-x", "--explain", "--ex"}) {
        SCOPED_TRACE(option);
        const auto run = run_code(joined({"-f", copy_errors, "-f", disk_errors, option}, codes));
        EXPECT_EQ(run.status, plain.status);
        EXPECT_EQ(run.err, plain.err);
        EXPECT_EQ(run.out, expected);
    }
    // The expected output above is built with block(), so block() itself is held here against text
    // written out by hand, including the spaces on the empty line.
    EXPECT_EQ(block(ready_help, "    "), "    The device is still starting, or holds no medium.\n"
                                         "    \n"
                                         "    Wait until it is ready, then copy again.\n");
}

TEST(SnagCodeHelp, IsAJsonMemberOnlyWithExplain) {
    const auto run = run_code({"-f", copy_errors, "--json", "-x", full, ready, "2"});
    const auto lines = lines_of(run.out);
    ASSERT_EQ(lines.size(), 3U) << run.out;
    // In the order of the codes given. An empty entry means that the member must be absent, not
    // present and empty.
    const std::string helps[] = {full_help, ready_help, ""};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto object = snag_test::parse_flat_object(lines[i]);
        ASSERT_TRUE(object) << lines[i];
        EXPECT_EQ(object->contains("help"), !helps[i].empty());
        if (!helps[i].empty()) {
            EXPECT_EQ(text_of(object->at("help")), helps[i]);
        }
    }
    const auto without = run_code({"-f", copy_errors, "--json", full, ready, "2"});
    for (const std::string &line : lines_of(without.out)) {
        const auto object = snag_test::parse_flat_object(line);
        ASSERT_TRUE(object) << line;
        EXPECT_FALSE(object->contains("help"));
    }
}

TEST(SnagCodeHelp, FollowsTheAnnotatedLineThatHoldsTheCode) {
    const std::string full_note = " [copy COPY_DISK_FULL: Disk full]";
    const std::string ready_note = " [copy COPY_NOT_READY: Device not ready]";
    const std::string disk = std::to_string(disk_base);
    const std::string disk_note = " [disk DISK_FULL: Disk full]";
    // Within an input line a code's help comes once, in the order the codes first appear, but it
    // is repeated for a later line. The CR stays with the input line while help lines end in LF
    // alone, and an unfinished last line is ended before its help. The 2 stays bare here, though
    // it is explained when given as an argument.
    const struct {
        const char *what;
        std::string in;
        std::string out;
    } cases[] = {
        {"a code", "error " + full + " here\nnext\n",
         "error " + full + full_note + " here\n" + block(full_help, "-- ") + "next\n"},
        {"two codes, one twice, in a line", ready + " " + full + " " + ready + "\n",
         ready + ready_note + " " + full + full_note + " " + ready + ready_note + "\n" +
             block(ready_help, "-- ") + block(full_help, "-- ")},
        {"codes on lines of their own", full + "\n" + full + "\n",
         full + full_note + "\n" + block(full_help, "-- ") + full + full_note + "\n" +
             block(full_help, "-- ")},
        {"a code without help", disk + "\n", disk + disk_note + "\n"},
        {"CR LF", full + "\r\n", full + full_note + "\r\n" + block(full_help, "-- ")},
        {"no final line end", "a\nerror " + full,
         "a\nerror " + full + full_note + "\n" + block(full_help, "-- ")},
        {"no code", "nothing 2 here\n", "nothing 2 here\n"},
    };
    const snag_test::scratch_dir scratch;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        snag_test::write_file(scratch.file("log"), c.in);
        const auto run = run_code(
            {"-f", copy_errors, "-f", disk_errors, "-x", "--annotate", scratch.file("log")});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, c.out);
    }
    // In JSON, the objects carry it.
    snag_test::write_file(scratch.file("log"), "error " + ready + "\n");
    const auto json =
        run_code({"-f", copy_errors, "-x", "--json", "--annotate", scratch.file("log")});
    // Without its final newline the output must parse as one object, so a second line would fail
    // here.
    const auto object = snag_test::parse_flat_object(json.out.substr(0, json.out.size() - 1));
    ASSERT_TRUE(object) << json.out;
    EXPECT_EQ(text_of(object->at("help")), ready_help);
}

TEST(SnagCodeHelp, IsSearched) {
    // Both words are in the help but in neither the name nor the message, and VOLUME matches
    // whatever its case. Without -x the entry is found through its help, yet printed without it.
    const auto run = run_code({"-f", copy_errors, "--search", "VOLUME", "output"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, line(copy_base, "copy", 0, "COPY_DISK_FULL", "Disk full") + "\n");
    // "wait" occurs only in the help, while "ready" is also in the message.
    const auto explained = run_code({"-f", copy_errors, "-x", "--search", "wait", "ready"});
    EXPECT_EQ(explained.out, line(copy_base + 1, "copy", 1, "COPY_NOT_READY", "Device not ready") +
                                 "\n" + block(ready_help, "    "));
}

} // namespace

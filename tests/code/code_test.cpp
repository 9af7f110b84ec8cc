// SPDX-License-Identifier: MIT
// snag-code run as its users run it: what it prints for codes of every kind,
// where it takes descriptions from, and its exit statuses.
#include "code_run.h"
#include "codes.h"
#include "fixtures.h"
#include "help_text.h"
#include "json.h"
#include "read_file.h"
#include "scratch_dir.h"
#include "special_files.h"

#include <snag.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace snag_code_test;
using snag_test::text_of;
using snag_test::write_file;

// Runs snag-code as a child process and checks its exit status, standard output and standard
// error. A table of cases pairs an argument with the line it should print and with whether the
// code counts as explained; three tests go through it: one code per run, all codes in one run, and
// JSON against the tab form. The other tests build their own cases for searches, the precedence of
// descriptions, usage errors, scanned directories and failing output. For codes and searches,
// status 0 means that everything was explained or found, 1 that something was not, and 2 an error.
struct code_case {
    const char *what;
    std::string argument;
    std::string expected;
    bool explained;
};

// What the library itself says of a code that no registered table covers.
std::string fallback(error_code code) {
    return error_message(code);
}

// The expected texts come from strerror and error_message called in this process, so they follow
// the C library the tests run with. Whether a code is explained is kept apart from its name field,
// because the two differ: 0 has no name, shown as a dash, yet counts as explained, while 200 has
// no name and does not.
std::vector<code_case> code_cases() {
    // A valid table name that neither description file covers, so zz + 3 must still be split into
    // table zz and offset 3, but with the library's own text.
    const error_code zz = snag_internal::base_of_name("zz");
    // The low 8 bits of a code are its offset, and bits 8 to 31 name its table. 0x769AB301 is
    // therefore offset 1 from the base 0x769AB300, copy. -1 has all bits set, which gives ____ and
    // 255; -256 has a zero low byte, which gives ____ and 0. Adding 1 << 40 to copy_base leaves
    // the low 32 bits alone, so the same entry is found. An offset equal to the number of entries,
    // 2 for copy and 14 for disk, is the first without a description.
    return {
        {"system number", "2", line(2, "errno", 2, "ENOENT", std::strerror(2)), true},
        {"system number 0", "0", line(0, "errno", 0, "-", std::strerror(0)), true},
        {"system number without a name", "200", line(200, "errno", 200, "-", std::strerror(200)),
         false},
        {"table code", std::to_string(copy_base),
         line(copy_base, "copy", 0, "COPY_DISK_FULL", "Disk full"), true},
        {"hexadecimal", "0x769ab301",
         line(copy_base + 1, "copy", 1, "COPY_NOT_READY", "Device not ready"), true},
        {"hexadecimal after 0X", "0X769AB301",
         line(copy_base + 1, "copy", 1, "COPY_NOT_READY", "Device not ready"), true},
        {"offset beyond the description", std::to_string(copy_base + 7),
         line(copy_base + 7, "copy", 7, "-", fallback(copy_base + 7)), false},
        {"offset of the number of entries", std::to_string(copy_base + 2),
         line(copy_base + 2, "copy", 2, "-", fallback(copy_base + 2)), false},
        {"last entry", std::to_string(disk_base + 13),
         line(disk_base + 13, "disk", 13, "DISK_FULL_AGAIN", "Disk full"), true},
        {"offset of the number of entries of a longer table", std::to_string(disk_base + 14),
         line(disk_base + 14, "disk", 14, "-", fallback(disk_base + 14)), false},
        {"table without a description", std::to_string(zz + 3),
         line(zz + 3, "zz", 3, "-", fallback(zz + 3)), false},
        {"negative", "-1", line(-1, "____", 255, "-", fallback(-1)), false},
        {"negative hexadecimal", "-0x100", line(-256, "____", 0, "-", fallback(-256)), false},
        {"64-bit pattern", "0xFFFFFFFFFFFFFFFF", line(-1, "____", 255, "-", fallback(-1)), false},
        {"bits above 31 as the library ignores them",
         std::to_string((error_code{1} << 40) + copy_base),
         line((error_code{1} << 40) + copy_base, "copy", 0, "COPY_DISK_FULL", "Disk full"), true},
        {"system number above 31 bits", std::to_string((error_code{1} << 32) + 5),
         line((error_code{1} << 32) + 5, "", 5, "-", fallback((error_code{1} << 32) + 5)), false},
        {"smallest code", std::to_string(INT64_MIN),
         line(INT64_MIN, "", 0, "-", fallback(INT64_MIN)), false},
        {"text with a line end and a tab", std::to_string(disk_base + 4),
         line(disk_base + 4, "disk", 4, "DISK_LINES", "First line\\x0A\\x09second line, indented"),
         true},
        {"text with a backslash", std::to_string(disk_base + 3),
         line(disk_base + 3, "disk", 3, "DISK_PATH", "Cannot open C:\\\\temp\\\\"), true},
    };
}

// One run per code, so that the exit status belongs to that code alone. Standard error must stay
// empty even when the code is not explained: that is a result, told by status 1, and not an error.
TEST(SnagCode, ExplainsEveryKindOfCode) {
    for (const code_case &c : code_cases()) {
        SCOPED_TRACE(c.what);
        // The negative cases stand where an option could, with no -- before them, so this also
        // checks that -1 and -0x100 are read as codes.
        const auto run = run_code({"-f", copy_errors, "-f", disk_errors, c.argument});
        EXPECT_EQ(run.status, c.explained ? 0 : 1) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out, c.expected + "\n");
    }
}

// The same codes in one run: the same lines, in the order given.
TEST(SnagCode, ExplainsEveryKindOfCodeInOneRun) {
    std::vector<std::string> arguments = {"-f", copy_errors, "-f", disk_errors};
    std::string expected;
    // Equal codes are not merged: copy_base + 1 and -1 each come twice in the table, in two
    // spellings, and a line is expected each time.
    for (const code_case &c : code_cases()) {
        arguments.push_back(c.argument);
        expected += c.expected + "\n";
    }
    const auto run = run_code(arguments);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, expected);
}

// One line per code in the order given; one unexplained code makes it 1.
TEST(SnagCode, PrintsALinePerCode) {
    const auto all_known = run_code({"-f", copy_errors, "2", std::to_string(copy_base)});
    EXPECT_EQ(all_known.status, 0);
    EXPECT_EQ(lines_of(all_known.out).size(), 2U);
    // 300 is 256 + 44: the bits above the low byte hold 1, which is table A, and the offset is 44.
    // It stands between two known codes to show that an unexplained one does not stop those after
    // it.
    const auto one_unknown = run_code({"-f", copy_errors, "2", "300", std::to_string(copy_base)});
    EXPECT_EQ(one_unknown.status, 1);
    // Fatal on a wrong count, since the next check indexes the second line.
    ASSERT_EQ(lines_of(one_unknown.out).size(), 3U);
    EXPECT_EQ(lines_of(one_unknown.out)[1], line(300, "A", 44, "-", fallback(300)));
}

// Each case runs twice, differing only in --json, and the parsed members are compared with the
// fields of the tab form. No second table of expected values is needed, because the tests above
// already hold the tab form to fixed lines.
TEST(SnagCode, WritesTheSameFieldsAsJson) {
    for (const code_case &c : code_cases()) {
        SCOPED_TRACE(c.what);
        const auto tab = run_code({"-f", copy_errors, "-f", disk_errors, c.argument});
        const auto json = run_code({"-f", copy_errors, "-f", disk_errors, "--json", c.argument});
        EXPECT_EQ(json.status, tab.status);
        ASSERT_EQ(json.out.back(), '\n');
        const auto object = snag_test::parse_flat_object(json.out.substr(0, json.out.size() - 1));
        ASSERT_TRUE(object) << json.out;
        // The tab form's fields, with the text unescaped.
        const std::vector<std::string> fields = fields_of(tab.out.substr(0, tab.out.size() - 1));
        // Fields 0 to 3 are read by index below. The text is not compared in this loop, as the two
        // forms escape it differently; the run after the loop checks a text that holds both a line
        // end and a tab.
        ASSERT_GE(fields.size(), 4U);
        EXPECT_EQ(std::get<long long>(object->at("code")), std::stoll(fields[0]));
        EXPECT_EQ(text_of(object->at("table")), fields[1]);
        EXPECT_EQ(std::get<long long>(object->at("offset")), std::stoll(fields[2]));
        // The tab form writes a dash for a missing name, where JSON has null, so a reader of the
        // JSON need not know the dash.
        if (fields[3] == "-") {
            EXPECT_TRUE(std::holds_alternative<std::nullptr_t>(object->at("name")));
        } else {
            EXPECT_EQ(text_of(object->at("name")), fields[3]);
        }
        // The four members compared above and the text: a member added to the JSON form has to be
        // counted here too.
        EXPECT_EQ(object->size(), 5U);
    }
    const auto lines = run_code({"-f", disk_errors, "--json", std::to_string(disk_base + 4)});
    const auto object = snag_test::parse_flat_object(lines.out.substr(0, lines.out.size() - 1));
    ASSERT_TRUE(object) << lines.out;
    EXPECT_EQ(text_of(object->at("text")), "First line\n\tsecond line, indented");
}

// The base of disk is 0x7A3B6500, so the expected line is disk, 2050712832 and 0x7A3B6500, with
// tabs between them. No description file is given: the base follows from the name alone.
TEST(SnagCode, GivesTheBaseOfAName) {
    // The longest result is 0x, 16 digits and the terminating null, 19 bytes.
    char hex[32];
    std::snprintf(hex, sizeof hex, "0x%llX", static_cast<unsigned long long>(disk_base));
    const auto run = run_code({"--name", "disk"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "disk\t" + std::to_string(disk_base) + "\t" + hex + "\n");
    const auto json = run_code({"--json", "--name", "disk"});
    const auto object = snag_test::parse_flat_object(json.out.substr(0, json.out.size() - 1));
    ASSERT_TRUE(object) << json.out;
    EXPECT_EQ(std::get<long long>(object->at("base")), disk_base);
    EXPECT_EQ(text_of(object->at("hex")), hex);

    // An invalid table name gives status 2 like a usage error, but its message is a single line
    // without the pointer to --help.
    const auto invalid = run_code({"--name", "d-k"});
    EXPECT_EQ(invalid.status, 2);
    EXPECT_EQ(invalid.err,
              "snag-code: table name 'd-k' has '-', which is not one of A-Z a-z 0-9 _\n");
    EXPECT_EQ(invalid.out, "");
}

TEST(SnagCode, SearchesIdentifiersTextsAndSystemNumbers) {
    // All the words have to match, whatever the case of their letters: DISK and full find
    // COPY_DISK_FULL in copy as well as two entries of disk. The lines are compared as a whole
    // list, so their order, copy before disk and then by offset, is checked too.
    const auto full = run_code({"-f", copy_errors, "-f", disk_errors, "--search", "DISK", "full"});
    EXPECT_EQ(full.status, 0) << full.err;
    EXPECT_EQ(lines_of(full.out),
              (std::vector<std::string>{
                  line(copy_base, "copy", 0, "COPY_DISK_FULL", "Disk full"),
                  line(disk_base, "disk", 0, "DISK_FULL", "Disk full"),
                  line(disk_base + 13, "disk", 13, "DISK_FULL_AGAIN", "Disk full"),
              }));
    // An argument may hold spaces. System numbers are searched along with the descriptions given,
    // and the next search finds one with no description file at all.
    const auto system = run_code({"-f", copy_errors, "--search", "no SUCH file"});
    EXPECT_EQ(system.status, 0) << system.err;
    EXPECT_EQ(lines_of(system.out),
              (std::vector<std::string>{line(2, "errno", 2, "ENOENT", std::strerror(2))}));
    const auto by_name = run_code({"--search", "enoent"});
    EXPECT_EQ(lines_of(by_name.out),
              (std::vector<std::string>{line(2, "errno", 2, "ENOENT", std::strerror(2))}));
    // As the first search shows, disk would match COPY_DISK_FULL, but nowhere does not, so the
    // entry is left out. Finding nothing is status 1 with no output, not an error.
    const auto nothing = run_code({"-f", copy_errors, "--search", "disk", "nowhere"});
    EXPECT_EQ(nothing.status, 1);
    EXPECT_EQ(nothing.out, "");
}

// -f first, then -d, then SNAG_ERRORS_PATH; the first description of a
// table is the one used, a different later one is a warning.
TEST(SnagCode, TakesTheFirstDescriptionOfATable) {
    const std::string code = std::to_string(disk_base);
    const std::string ours = line(disk_base, "disk", 0, "DISK_FULL", "Disk full");
    const std::string theirs = line(disk_base, "disk", 0, "OTHER_FULL", "Other full");
    const std::string warning_of_other = "snag-code: warning: " + other_disk_errors +
                                         " describes table disk (0x7A3B6500) "
                                         "differently from " +
                                         disk_errors + "; it is ignored\n";
    // Between -f and -d, the order on the command line decides, not the kind of option: with -d
    // first, OTHER_FULL is printed and the warning names the file given with -f. SNAG_ERRORS_PATH
    // comes after both. Its empty elements and its missing directory are passed over in silence,
    // so the only warning expected is the one about disk; a missing directory given with -d is an
    // error instead, as the next test checks.
    const struct {
        const char *what;
        std::vector<std::string> arguments;
        std::vector<std::string> environment;
        std::string out;
        std::string err;
    } cases[] = {
        {"file, then directory",
         {"-f", disk_errors, "-d", other_dir, code},
         {},
         ours,
         warning_of_other},
        {"directory, then file",
         {"-d", other_dir, "-f", disk_errors, code},
         {},
         theirs,
         "snag-code: warning: " + disk_errors +
             " describes table disk (0x7A3B6500) differently "
             "from " +
             other_disk_errors + "; it is ignored\n"},
        {"command line before the path",
         {"-f", disk_errors, code},
         {"SNAG_ERRORS_PATH=::" + fixtures + "/missing:" + other_dir},
         ours,
         warning_of_other},
        {"path alone", {code}, {"SNAG_ERRORS_PATH=" + other_dir}, theirs, ""},
        {"the same table twice, alike",
         {"-f", copy_errors, "-d", first_dir, std::to_string(copy_base)},
         {},
         line(copy_base, "copy", 0, "COPY_DISK_FULL", "Disk full"),
         ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const auto run = run_code(c.arguments, c.environment);
        // A warning leaves the status alone: the code was explained, by whichever description came
        // first.
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, c.out + "\n");
        EXPECT_EQ(run.err, c.err);
    }
}

TEST(SnagCode, FailsOnBadUsageAndBadDescriptions) {
    const snag_test::scratch_dir scratch;
    const std::string bad = scratch.file("bad.errors");
    snag_test::write_file(bad, "table t\nA \"a\"\nA \"b\"\n");
    // A usage error is one line that names it, and where the help is.
    const std::string usage = "\nTry 'snag-code --help'.\n";
    // Two numbers lie just past a limit: 9223372036854775808 is 2^63, one more than the largest
    // signed 64-bit value, and 0x10000000000000000 is 2^64, one more than 64 bits can hold. A
    // shortened option is reported by its full name, --fi as --file, and -q2 by its letter alone.
    // A long unknown option is cut after 60 characters, here two dashes and 58 letters, and dots
    // follow.
    const struct {
        std::vector<std::string> arguments;
        std::string err; // whole, or its first line for a description's error
    } cases[] = {
        {{}, "snag-code: no code" + usage},
        {{"12x"}, "snag-code: invalid code '12x'" + usage},
        {{"0x"}, "snag-code: invalid code '0x'" + usage},
        {{"9223372036854775808"}, "snag-code: invalid code '9223372036854775808'" + usage},
        {{"0x10000000000000000"}, "snag-code: invalid code '0x10000000000000000'" + usage},
        {{"--verbose", "2"}, "snag-code: unknown option --verbose" + usage},
        {{"-q2"}, "snag-code: unknown option -q" + usage},
        {{"-f"}, "snag-code: -f needs a value" + usage},
        {{"2", "--fi"}, "snag-code: --file needs a value" + usage},
        {{"--json=yes", "2"}, "snag-code: --json takes no value" + usage},
        {{"--search"}, "snag-code: --search needs a word" + usage},
        {{"--name", "a", "b"}, "snag-code: --name takes no code or word" + usage},
        {{"--name", "a", "--name=b"},
         "snag-code: --name a and --name b do not go together" + usage},
        {{"--name", "a", "--name", "a"},
         "snag-code: --name a and --name a do not go together" + usage},
        {{"-f", "", "2"}, "snag-code: -f needs a file name, not an empty one" + usage},
        {{"-d", "", "2"}, "snag-code: -d needs a file name, not an empty one" + usage},
        {{"--binary=", "2"}, "snag-code: --binary needs a file name, not an empty one" + usage},
        {{"--annotate", "-", ""},
         "snag-code: --annotate needs a file name, not an empty one" + usage},
        // 24 digits at most, as --annotate takes them.
        {{std::string(24, '0') + "2"},
         "snag-code: invalid code '" + std::string(24, '0') + "2'" + usage},
        {{"0x" + std::string(24, '0') + "2"},
         "snag-code: invalid code '0x" + std::string(24, '0') + "2'" + usage},
        {{"--check", "--search", "x"},
         "snag-code: --check and --search do not go together" + usage},
        {{"--" + std::string(100, 'v'), "2"},
         "snag-code: unknown option --" + std::string(58, 'v') + "..." + usage},
        // Nor does an option send its control bytes to the terminal.
        {{"--a\x1b[2Jb", "2"}, "snag-code: unknown option --a\\x1B[2Jb" + usage},
        {{"-\x01", "2"}, "snag-code: unknown option -\\x01" + usage},
        {{"-f", fixtures + "/missing.errors", "2"},
         "snag-code: cannot read " + fixtures + "/missing.errors: No such file or directory\n"},
        {{"-f", first_dir, "2"}, "snag-code: cannot read " + first_dir + ": Is a directory\n"},
        {{"-d", fixtures + "/missing", "2"},
         "snag-code: cannot read " + fixtures + "/missing: No such file or directory\n"},
        {{"-f", bad, "2"}, bad + ":3: duplicate identifier 'A' (first on line 2)"},
        {{"-f", "/dev/zero", "2"}, "snag-code: cannot read /dev/zero: not a regular file\n"},
        // A file name is cut where no path is as long.
        {{"-f", std::string(5000, 'a'), "2"},
         "snag-code: cannot read " + std::string(4096, 'a') +
             "...: " + std::strerror(ENAMETOOLONG) + "\n"},
        {{"--annotate", std::string(5000, 'a')},
         "snag-code: cannot read " + std::string(4096, 'a') +
             "...: " + std::strerror(ENAMETOOLONG) + "\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.err);
        const auto run = run_code(c.arguments);
        EXPECT_EQ(run.status, 2);
        // Without a line end, the expected text is held against the first line of standard error
        // only, so the case of the duplicate identifier does not depend on what may follow it.
        EXPECT_EQ(c.err.back() == '\n' ? run.err : run.err.substr(0, run.err.find('\n')), c.err);
        // Many cases also hold the valid code 2, before or after the bad argument; its line must
        // not be printed either.
        EXPECT_EQ(run.out, "");
    }
    // The smallest code is in range in both forms.
    EXPECT_EQ(run_code({"-9223372036854775808"}).out, run_code({"-0x8000000000000000"}).out);
    // Leading zeros up to 24 digits, and 0X as 0x.
    const std::string two = run_code({"2"}).out;
    // Checked against the known line first, because the loop below only compares outputs with each
    // other and would also pass if they were all empty.
    EXPECT_EQ(two, line(2, "errno", 2, "ENOENT", std::strerror(ENOENT)) + "\n");
    // 23 zeros and the 2 make 24 digits, the most that are taken; the failing cases above have 24
    // zeros and the 2, one digit too many. The prefix 0x does not count as digits.
    for (const std::string &same : std::vector<std::string>{
             std::string(23, '0') + "2", "0x" + std::string(23, '0') + "2", "0X2"}) {
        EXPECT_EQ(run_code({same}).out, two) << same;
    }
}

// Options as every other command takes them: a value attached or apart,
// long names with = or apart and shortened while unambiguous, options
// after the codes, "--" before codes that look like options, and negative
// codes wherever an option could be.
TEST(SnagCode, TakesOptionsAsOtherCommandsDo) {
    const std::string copy = std::to_string(copy_base);
    const std::string expected = line(copy_base, "copy", 0, "COPY_DISK_FULL", "Disk full") + "\n" +
                                 line(-1, "____", 255, "-", fallback(-1)) + "\n";
    // Each form must print the same two lines. -1 is in all of them, so that a negative code is
    // seen after an option's value, before an option and after --; it also makes the status 1, as
    // nothing explains it. The last form names first_dir twice, once through the shortened --dir,
    // and expects no warning, since the repeated table is described alike.
    const std::vector<std::string> forms[] = {
        {"-f", copy_errors, copy, "-1"},
        {"-f" + copy_errors, copy, "-1"},
        {"--file=" + copy_errors, copy, "-1"},
        {"--file", copy_errors, copy, "-1"},
        {"--fi=" + copy_errors, copy, "-1"},
        {copy, "-f", copy_errors, "-1"},
        {copy, "-1", "--file", copy_errors},
        {"-f", copy_errors, "--", copy, "-1"},
        {"-d", first_dir, "--dir=" + first_dir, "--", copy, "-1"},
    };
    for (const auto &arguments : forms) {
        SCOPED_TRACE(arguments.front() + " " + arguments[1]);
        const auto run = run_code(arguments);
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_EQ(run.out, expected);
        EXPECT_EQ(run.err, "");
    }
    // --name takes its table as its value, in both forms.
    const auto name = run_code({"--name", "copy"});
    EXPECT_EQ(name.status, 0) << name.err;
    // The first element spells out its type because the type of the list is deduced from it; the
    // nested braces alone would give none.
    for (const std::vector<std::string> &arguments :
         {std::vector<std::string>{"--name=copy"}, {"--na", "copy"}}) {
        EXPECT_EQ(run_code(arguments).out, name.out);
    }
}

TEST(SnagCode, PrintsHelpThatListsEveryOption) {
    for (const char *option : {"--help", "-h", "--he"}) {
        SCOPED_TRACE(option);
        // The help option stands between a valid code and an unknown option and wins over both:
        // the code is not explained and the option is not complained of.
        const auto run = run_code({"2", option, "--unknown"});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(
            snag_test::help_problems(run.out, "snag-code",
                                     {"-f, --file=FILE", "-d, --directory=DIR", "--binary=FILE",
                                      "--pid=PID", "--json", "-x, --explain", "--search", "--check",
                                      "--name=TABLE", "--annotate", "-h, --help", "--version"}),
            "");
    }
}

// What only the generated code cannot take (a macro of the C library, a
// name of snag.h) is snag-gen's to refuse; snag-code explains any valid
// description.
TEST(SnagCode, ExplainsWhatOnlyTheGeneratedCodeRefuses) {
    const snag_test::scratch_dir scratch;
    const std::string file = scratch.file("t.errors");
    snag_test::write_file(file, "table t\nEOF \"end\"\nsnag \"named like the library\"\n");
    // The description has no prefix line, so the identifiers are printed as written. Offsets
    // follow the order of the entries: EOF is t and snag is t + 1.
    const error_code t = snag_internal::base_of_name("t");
    const auto run = run_code({"-f", file, std::to_string(t), std::to_string(t + 1)});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, line(t, "t", 0, "EOF", "end") + "\n" +
                           line(t + 1, "t", 1, "snag", "named like the library") + "\n");
}

TEST(SnagCode, PrintsItsVersion) {
    const auto run = run_code({"--version"});
    EXPECT_EQ(run.status, 0);
    // SNAG_CODE_VERSION has to be a string literal, since it is joined with the literals beside it
    // when this is compiled.
    EXPECT_EQ(run.out, "snag-code " SNAG_CODE_VERSION "\n");
}

// A scanned directory: what is not a regular file, hidden files, and files
// that cannot be read or parsed are passed over, and the others still
// explain their codes; a warning names each file that could not be used.
class scanned_directory {
  public:
    // Apart from good.errors, each file stands for a reason to pass a file over. dir_ is complete
    // before this body runs, so an exception thrown here still destroys it.
    scanned_directory() {
        write_file(file("good.errors"), "table copy\nprefix COPY_\nDISK_FULL \"Disk full\"\n");
        // Read, it would describe copy differently and explain hid.
        write_file(file(".hidden.errors"), "table copy\nprefix HIDDEN_\nFULL \"Hidden\"\n");
        // No other file describes hid, so an explained hid code would show that a hidden file was
        // read.
        write_file(file(".hid.errors"), "table hid\nA \"a\"\n");
        write_file(file("bad.errors"), "table disk\nA \"a\"\nA \"b\"\n");
        write_file(file("huge.errors"), "");
        // The empty file is extended to one byte more than the limit without writing that much.
        // The calls are chained, so the first that fails ends the setup. Opening the FIFO to read
        // could wait for a writer without end, /dev/zero never runs out, the broken link leads
        // nowhere, and a socket cannot be opened like a file.
        if (truncate(file("huge.errors").c_str(),
                     static_cast<off_t>(snag_tools::max_description_size) + 1) != 0 ||
            mkfifo(file("evil.errors").c_str(), 0644) != 0 ||
            symlink("/dev/zero", file("zero.errors").c_str()) != 0 ||
            symlink("missing.errors", file("broken.errors").c_str()) != 0 ||
            !snag_test::make_socket(file("s.errors"))) {
            throw std::runtime_error("cannot make the directory's files");
        }
    }

    std::string path() const { return dir_.path().string(); }
    std::string file(const std::string &name) const { return dir_.file(name); }

  private:
    // Holds the directory for the object's lifetime, so a test keeps the object until its last run
    // is done.
    snag_test::scratch_dir dir_;
};

TEST(SnagCode, PassesOverWhatItCannotUseInAScannedDirectory) {
    const scanned_directory directory;
    // Compared with the whole of standard error, so bad.errors must be named before huge.errors,
    // and the hidden files, the FIFO, the links and the socket must add no line of their own.
    const std::string warnings = "snag-code: warning: " + directory.file("bad.errors") +
                                 ":3: duplicate identifier 'A' (first on line 2); it is ignored\n"
                                 "snag-code: warning: cannot read " +
                                 directory.file("huge.errors") + ": larger than " +
                                 std::to_string(snag_tools::max_description_size) +
                                 " bytes; it is ignored\n";
    const error_code hid = snag_internal::base_of_name("hid");
    // The copy line shows that good.errors was used in spite of its neighbours; the fallback for
    // hid shows that .hid.errors was not, and makes the status 1.
    const std::string expected = line(copy_base, "copy", 0, "COPY_DISK_FULL", "Disk full") + "\n" +
                                 line(hid, "hid", 0, "-", fallback(hid)) + "\n";
    const std::vector<std::string> codes = {std::to_string(copy_base), std::to_string(hid)};
    std::vector<std::string> with_directory = {"-d", directory.path()};
    with_directory.insert(with_directory.end(), codes.begin(), codes.end());
    // The directory is given once by option and once through the environment, with the same result
    // expected: either way, an unusable file inside it costs a warning at most.
    const struct {
        const char *what;
        std::vector<std::string> arguments;
        std::vector<std::string> environment;
    } cases[] = {
        {"-d", with_directory, {}},
        {"SNAG_ERRORS_PATH", codes, {"SNAG_ERRORS_PATH=" + directory.path()}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const auto run = run_code(c.arguments, c.environment);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, warnings);
        EXPECT_EQ(run.out, expected);
    }
    // Named with -f, each is an error.
    const struct {
        const char *name;
        std::string first_line;
    } named[] = {
        {"bad.errors",
         directory.file("bad.errors") + ":3: duplicate identifier 'A' (first on line 2)"},
        {"evil.errors",
         "snag-code: cannot read " + directory.file("evil.errors") + ": not a regular file"},
        {"zero.errors",
         "snag-code: cannot read " + directory.file("zero.errors") + ": not a regular file"},
    };
    // Code 2 needs no description, yet it is not explained once a file named with -f fails.
    // Standard error is compared whole here, so one line is all that may be printed.
    for (const auto &n : named) {
        SCOPED_TRACE(n.name);
        const auto run = run_code({"-f", directory.file(n.name), "2"});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, n.first_line + "\n");
        EXPECT_EQ(run.out, "");
    }
}

// A write to standard output that fails is an error.
TEST(SnagCode, FailsWhenStandardOutputCannotBeWritten) {
    for (const std::vector<std::string> &arguments :
         {std::vector<std::string>{"2"}, {"--version"}, {"--name", "disk"}}) {
        SCOPED_TRACE(arguments.front());
        // Writes to /dev/full fail with ENOSPC. Output this short may sit in a buffer until it is
        // flushed, so the failure may show only then and must still turn a run that would have
        // succeeded into status 2. The three argument lists cover an explanation, the version and
        // a table's base.
        const auto run = run_code(arguments, {}, "/dev/full");
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err,
                  "snag-code: cannot write the standard output: No space left on device\n");
    }
}

} // namespace

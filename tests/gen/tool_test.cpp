// SPDX-License-Identifier: MIT
// snag-gen run as its users run it: the output for a fixed input, byte for
// byte, and what it says and leaves behind for bad input.
#include "codes.h"
#include "help_text.h"
#include "output_files.h"
#include "read_file.h"
#include "scratch_dir.h"
#include "special_files.h"
#include "tool_run.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Runs snag-gen as a child process on small descriptions and checks its exit status, its messages
// and the files it leaves. A typical test makes a scratch directory, writes x.errors into it,
// calls run_tool, which starts the program inside that directory, and then compares files_in and
// contents_of with what is expected. Status 2 stands for a bad description or command line, or a
// failed standard output, and status 1 for an output file that cannot be written or replaced. One
// test calls write_files directly instead, to give it a rename that fails. The golden directory
// holds a description and the outputs expected of it.
const fs::path golden_dir = SNAG_GEN_GOLDEN;
using snag_test::contents_of;
using snag_test::scratch_dir;
using snag_test::write_file;

// Takes the names directly in dir, with directories and links among them, and does not descend. A
// set makes the comparison independent of the order in which the directory is read, and comparing
// whole sets also finds a forgotten temporary file.
std::set<std::string> files_in(const fs::path &dir) {
    std::set<std::string> names;
    for (const auto &entry : fs::directory_iterator(dir)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// Runs snag-gen in dir with arguments, without a SOURCE_DATE_EPOCH of the
// test's own environment unless environment gives one; before_exec runs in
// the child just before snag-gen.
snag_test::tool_run run_tool(const fs::path &dir, const std::vector<std::string> &arguments,
                             std::vector<std::string> environment = {},
                             const std::function<void()> &before_exec = {}) {
    snag_test::child_options options;
    // The bare name, without a value, takes the variable out. The caller's entries are added after
    // it, so a test can still set a build time of its own.
    options.environment = {"SOURCE_DATE_EPOCH"};
    options.environment.insert(options.environment.end(), environment.begin(), environment.end());
    // The path is turned into a string before the child exists, and the callback holds its own
    // copies of it and of before_exec.
    const std::string where = dir.string();
    options.before_exec = [where, before_exec] {
        // The directory changes first, so relative paths in the arguments, and those that snag-gen
        // prints, start at dir. Status 126 is one that no test here expects of snag-gen, so a
        // failed set-up cannot pass for a result. _exit leaves without running the exit handlers
        // inherited from the test.
        if (chdir(where.c_str()) != 0) {
            _exit(126);
        }
        // An empty std::function throws when called, and the default argument is an empty one.
        if (before_exec) {
            before_exec();
        }
    };
    return snag_test::run_tool(snag_test::tool_command(SNAG_GEN), arguments, options);
}

TEST(SnagGen, WritesTheGoldenOutput) {
    scratch_dir scratch;
    // From elsewhere, so that the comments must show the file's name alone.
    const auto run = run_tool(scratch.path(), {(golden_dir / "disk.errors").string(), "-o", ".",
                                               "--cxx", "--pot", "disk.pot"});
    // Without a successful run the files below may not exist, so the test stops here and shows
    // what snag-gen said.
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // The description is read from the golden directory and never copied here, so the listing
    // holds the outputs alone.
    const std::set<std::string> outputs = {"disk_errors.h", "disk_errors.c", "disk_errors.hpp",
                                           "disk.pot"};
    EXPECT_EQ(files_in(scratch.path()), outputs);
    // Compared byte for byte, so a deliberate change to the generated text needs the files in the
    // golden directory changed with it.
    for (const std::string &name : outputs) {
        EXPECT_EQ(contents_of(scratch.path() / name), contents_of(golden_dir / name)) << name;
    }
}

TEST(SnagGen, NamesTheFilesAsAsked) {
    scratch_dir scratch;
    write_file(scratch.path() / "x.errors", "table x\nA \"a\"\n");
    // The name given with -n is used whole: no "_errors" is added to it, unlike the names made
    // from a description's own.
    const auto run = run_tool(scratch.path(), {"x.errors", "-n", "tables-1.0"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(files_in(scratch.path()),
              (std::set<std::string>{"x.errors", "tables-1.0.h", "tables-1.0.c"}));
    // The newlines on both sides make the search match a whole line. The source has to include the
    // header under its new name, or it would not compile.
    EXPECT_NE(contents_of(scratch.path() / "tables-1.0.c").find("\n#include \"tables-1.0.h\"\n"),
              std::string::npos);
    // The include guard comes from the table's name, not the file's: "tables-1.0" has characters
    // that no macro name can hold.
    EXPECT_NE(contents_of(scratch.path() / "tables-1.0.h").find("\n#ifndef ERROR_TABLE_x_H\n"),
              std::string::npos);
}

TEST(SnagGen, ReadsCrLfLinesAsLfLines) {
    scratch_dir scratch;
    write_file(scratch.path() / "lf.errors", "table t\nprefix T_\nA \"a\"  # c\nB \"b\"\n");
    // Each line ends in CR LF, the one with a comment included, so a CR left over after a name, a
    // string or a comment would show as an error or in the output.
    write_file(scratch.path() / "crlf.errors",
               "table t\r\nprefix T_\r\nA \"a\"  # c\r\nB \"b\"\r\n");
    ASSERT_EQ(run_tool(scratch.path(), {"lf.errors", "-n", "lf"}).status, 0);
    const auto run = run_tool(scratch.path(), {"crlf.errors", "-n", "crlf"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Only the first line, naming the file, differs.
    const auto body = [&](const std::string &file) {
        // Keeps the text from its first newline on, which drops the first line and leaves the
        // newline in front on both sides of the comparison.
        const std::string text = contents_of(scratch.path() / file);
        return text.substr(text.find('\n'));
    };
    // The include line also names the file, so its "lf.h", four characters long, becomes "crlf.h"
    // before the two are compared. Both calls of body read the same unchanged file, so the
    // position found in one text holds in the other.
    EXPECT_EQ(body("crlf.c"), body("lf.c").replace(body("lf.c").find("lf.h"), 4, "crlf.h"));
}

std::string entries(int count) {
    std::string text = "table big\n";
    for (int i = 0; i < count; ++i) {
        text += "N" + std::to_string(i) + " \"entry " + std::to_string(i) + "\"\n";
    }
    return text;
}

// A code is the table's base plus the entry's place, and the base leaves the low eight bits free,
// so 256 entries are the most a table can hold. This is the accepted side of the bound, and the
// case of 257 entries in bad_inputs is the refused one.
TEST(SnagGen, TakesTwoHundredFiftySixEntries) {
    scratch_dir scratch;
    write_file(scratch.path() / "big.errors", entries(256));
    const auto run = run_tool(scratch.path(), {"big.errors"});
    ASSERT_EQ(run.status, 0) << run.err;
    char last_code[32];
    // With b, i and g as 28, 35 and 33, the base of "big" is ((28 * 64 + 35) * 64 + 33) * 256, or
    // 0x1C8E100, so the last code is 0x1C8E1FF. That makes 24 characters, which fit the buffer
    // with their null. The cast gives the argument the type that %llX needs.
    std::snprintf(last_code, sizeof last_code, "((error_code)0x%llX)\n",
                  static_cast<unsigned long long>(snag_internal::base_of_name("big") + 255));
    EXPECT_NE(contents_of(scratch.path() / "big_errors.h").find(last_code), std::string::npos);
    // The table object's initialiser ends with its count, which must be 256 itself and not 0, as
    // it would be in eight bits.
    EXPECT_NE(contents_of(scratch.path() / "big_errors.c").find(", 256};\n"), std::string::npos);
}

// The constructor of std::string repeats a single byte only. This one repeats a character of
// several bytes, such as the two bytes of an accented letter, and gives an empty text for zero
// times.
std::string repeated(const std::string &text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) {
        all += text;
    }
    return all;
}

// The contents are a std::string because some cases hold a NUL byte. Those literals need the s
// suffix: without it the text would end at the NUL.
struct bad_input {
    const char *what;
    std::string contents;
    std::string message; // after "bad.errors:"
};

const bad_input bad_inputs[] = {
    {"empty file", "", "1: no table line"},
    {"comments only", "# nothing\n\n", "2: no table line"},
    {"entry before the table", "A \"a\"\ntable t\n", "1: no table line before the first entry"},
    {"second table", "table a\ntable b\nA \"a\"\n",
     "2: second table line (the first is on line 1)"},
    {"empty name", "table   # none\n", "1: table name is empty"},
    {"long name", "table disks\n", "1: table name 'disks' is longer than 4 characters"},
    {"name outside the alphabet", "table d-k\n",
     "1: table name 'd-k' has '-', which is not one of A-Z a-z 0-9 _"},
    {"non-ASCII name", "table \xc3\xa9\n",
     "1: table name '\xc3\xa9' has 0xC3, which is not one of A-Z a-z 0-9 _"},
    {"text after the name", "table disk full\n", "1: unexpected text after the table name"},
    {"empty table", "# none yet\ntable disk\nprefix D_\n", "2: table 'disk' has no entries"},
    {"empty prefix", "table t\nprefix\n", "2: prefix is empty"},
    {"invalid prefix", "table t\nprefix 9_\n", "2: invalid prefix '9_'"},
    {"second prefix", "table t\nprefix A_\nprefix B_\n",
     "3: second prefix line (the first is on line 2)"},
    {"prefix after an entry", "table t\nA \"a\"\nprefix P_\n",
     "3: prefix line after the first entry (line 2)"},
    {"identifier beginning with a digit", "table t\n1A \"a\"\n", "2: invalid identifier '1A'"},
    {"identifier with a dash", "table t\nNOT-READY \"a\"\n", "2: invalid identifier 'NOT-READY'"},
    {"keyword", "table t\nint \"a\"\n", "2: identifier 'int' is a keyword of C or C++"},
    {"keyword made by the prefix", "table t\nprefix in\nt \"a\"\n",
     "3: identifier 'int' is a keyword of C or C++"},
    {"reserved identifier", "table t\n_Full \"a\"\n",
     "2: identifier '_Full' is reserved for the compiler"},
    {"two underscores", "table t\n__x \"a\"\n", "2: identifier '__x' is reserved for the compiler"},
    {"underscore and a capital", "table t\n_X \"a\"\n",
     "2: identifier '_X' is reserved for the compiler"},
    {"two underscores made by the prefix", "table t\nprefix _\n_x \"a\"\n",
     "3: identifier '__x' is reserved for the compiler"},
    {"duplicate identifier", "table t\nA \"a\"\nB \"b\"\nA \"c\"\n",
     "4: duplicate identifier 'A' (first on line 2)"},
    {"missing identifier", "table t\n\"a\"\n", "2: missing identifier before the message"},
    {"missing message", "table t\nA   # later\n", "2: missing message after 'A'"},
    {"unquoted message", "table t\nA Disk full\n",
     "2: expected a message in double quotes after 'A'"},
    {"unterminated string", "table t\nA \"Disk full\n", "2: unterminated string"},
    {"string ending in an escaped quote", "table t\nA \"Disk full\\\"\n", "2: unterminated string"},
    {"string ending in a backslash", "table t\nA \"Disk full\\", "2: unterminated string"},
    {"unknown escape", "table t\nA \"\\x41\"\n", "2: unknown escape '\\x'"},
    {"escaped non-ASCII byte", "table t\nA \"\\\xc3\xa9\"\n",
     "2: unknown escape: backslash before 0xC3"},
    {"text after the message", "table t\nA \"a\" \"b\"\n", "2: unexpected text after the message"},
    {"invalid UTF-8", "table t\nA \"caf\xe9\"\n", "2: message is not valid UTF-8"},
    {"overlong UTF-8", "table t\nA \"\xc0\xaf\"\n", "2: message is not valid UTF-8"},
    {"NUL byte", "table t\nA \"a\0b\"\n"s, "2: message holds a NUL byte"},
    // Help lines: after their entry, printable UTF-8, and bounded.
    {"help line before the first entry", "table t\n> Free space.\nA \"a\"\n",
     "2: help line before the first entry"},
    {"help line after a blank line", "table t\nA \"a\"\n\n> Free space.\n",
     "4: help line separated from its entry by a blank or comment line"},
    {"help line after a comment", "table t\nA \"a\"\n# later\n    > Free space.\n",
     "4: help line separated from its entry by a blank or comment line"},
    {"help on the entry's line", "table t\nA \"a\" > Free space.\n",
     "2: unexpected text after the message"},
    {"help past the bound", "table t\nA \"a\"\n> " + std::string(65535, 'h') + "\n> h\n",
     "4: help of 'A' is more than 65536 bytes long"},
    {"help line of invalid UTF-8", "table t\nA \"a\"\n> caf\xe9\n",
     "3: help line is not valid UTF-8"},
    {"help line with an escape sequence", "table t\nA \"a\"\n> \x1b[2J\n",
     "3: help line holds the control character \\x1B"},
    {"help line with a NUL byte", "table t\nA \"a\"\n> a\0b\n"s,
     "3: help line holds the control character \\x00"},
    {"help line with a C1 control", "table t\nA \"a\"\n> a\xc2\x9b\n",
     "3: help line holds the control character \\xC2\\x9B"},
    {"257 entries", entries(257), "258: more than 256 entries"},
    {"message too long for C99", "table t\nA \"" + std::string(4096, 'm') + "\"\n",
     "2: message is 4096 bytes long; at most 4095 fit a C99 string literal"},
    // Names that the generated code, snag.h or its headers define.
    {"the base macro", "table copy\nERROR_TABLE_BASE_copy \"a\"\n",
     "2: identifier 'ERROR_TABLE_BASE_copy' is the generated code's base macro"},
    {"the table object", "table copy\nprefix error_\ntable_copy \"a\"\n",
     "3: identifier 'error_table_copy' is the generated code's table object"},
    {"the messages", "table copy\nerror_messages_copy \"a\"\n",
     "2: identifier 'error_messages_copy' is the generated code's array of messages"},
    {"the name function", "table copy\ncopy_error_name \"a\"\n",
     "2: identifier 'copy_error_name' is the generated code's name function"},
    {"the include guard", "table copy\nERROR_TABLE_copy_H \"a\"\n",
     "2: identifier 'ERROR_TABLE_copy_H' is the generated code's include guard of the C header"},
    {"the name function's parameter", "table copy\ncode \"a\"\n",
     "2: identifier 'code' is the generated code's name function's parameter"},
    {"a type of snag.h", "table t\nerror_code \"a\"\n",
     "2: identifier 'error_code' is declared by snag.h or the headers it includes"},
    {"a function of snag.h", "table t\nsnag \"a\"\n",
     "2: identifier 'snag' is declared by snag.h or the headers it includes"},
    {"a function made by the prefix", "table t\nprefix add_\nerror_table \"a\"\n",
     "3: identifier 'add_error_table' is declared by snag.h or the headers it includes"},
    {"a macro of snag.h", "table t\nSNAG_H \"a\"\n",
     "2: identifier 'SNAG_H' is declared by snag.h or the headers it includes"},
    {"a macro of stddef.h", "table t\nNULL \"a\"\n",
     "2: identifier 'NULL' is declared by snag.h or the headers it includes"},
    {"a macro of stdint.h", "table t\nprefix INT64_\nMAX \"a\"\n",
     "3: identifier 'INT64_MAX' is declared by snag.h or the headers it includes"},
    {"a type of stdint.h", "table t\nuint_least8_t \"a\"\n",
     "2: identifier 'uint_least8_t' is declared by snag.h or the headers it includes"},
    {"a macro of stdarg.h", "table t\nva_start \"a\"\n",
     "2: identifier 'va_start' is declared by snag.h or the headers it includes"},
    // What diagnostics show of unprintable input.
    {"escape sequence in an identifier", "table t\n\x1b[2J \"a\"\n",
     "2: invalid identifier '\\x1B[2J'"},
    {"NUL in an identifier", "table t\nA\0B \"a\"\n"s, "2: invalid identifier 'A\\x00B'"},
    {"C1 control and stray bytes in a name", "table \xc2\x9b\xff\n",
     "1: table name '\\xC2\\x9B\\xFF' has 0xC2, which is not one of A-Z a-z 0-9 _"},
    {"backslash in an identifier", "table t\nA\\x41 \"a\"\n", "2: invalid identifier 'A\\\\x41'"},
    // Of a huge text, a diagnostic quotes the first 60 characters.
    {"huge identifier", "table t\n" + std::string(100000, 'I') + "- \"a\"\n",
     "2: invalid identifier '" + std::string(60, 'I') + "'..."},
    {"long identifier with a control byte", "table t\n\x01" + std::string(100, 'A') + " \"a\"\n",
     "2: invalid identifier '\\x01" + std::string(59, 'A') + "'..."},
    {"long identifier of UTF-8", "table t\n" + repeated("\xc3\xa9", 61) + " \"a\"\n",
     "2: invalid identifier '" + repeated("\xc3\xa9", 60) + "'..."},
    {"identifier of exactly 60 characters", "table t\n" + std::string(59, 'I') + "- \"a\"\n",
     "2: invalid identifier '" + std::string(59, 'I') + "-'"},
    // The C++ header's names, with --cxx.
    {"same enumerator twice", "table t\nprefix T_\nFULL \"a\"\nfull \"b\"\n",
     "4: identifier 'full' gives the same C++ enumerator 'full' as 'FULL' on line 3"},
    {"enumerator replaced by a macro", "table t\nfull \"a\"\n",
     "2: C++ enumerator 'full' is also the name of a macro; use a prefix or upper-case "
     "identifiers"},
    {"name function beginning with a digit", "table 9a\nA \"a\"\n",
     "1: table name '9a' begins with a digit, so it cannot begin the C function '9a_error_name'"},
    {"name function beginning with an underscore", "table _a\nA \"a\"\n",
     "1: table name '_a' begins with an underscore, which would make the C function "
     "'_a_error_name' a name reserved for the compiler"},
    {"name function holding two underscores", "table x_\nA \"a\"\n",
     "1: table name 'x_' makes the generated code's name function 'x__error_name', a name "
     "reserved for the compiler"},
    {"table object of the library", "table name\nA \"a\"\n",
     "1: table name 'name' makes the generated code's table object 'error_table_name', which "
     "snag.h or the C library declares"},
    {"enumerator of the library's macros", "table t\nprefix T_\nA \"a\"\nLINUX \"b\"\n",
     "4: C++ enumerator 'linux' is a macro of the C or C++ library"},
    {"enumerator that hides the type", "table t\nprefix X_\nERROR_CODE \"a\"\nB \"b\"\n",
     "3: C++ enumerator 'error_code' is the type of the code macros"},
    {"a macro of limits.h", "table t\nCHAR_BIT \"a\"\n",
     "2: identifier 'CHAR_BIT' is a macro of the C or C++ library"},
    {"a macro of one compiler's fortified stdio", "table t\nprintf \"a\"\n",
     "2: identifier 'printf' is a macro of the C or C++ library"},
    {"of errno.h's family", "table t\nENOENT \"a\"\n",
     "2: identifier 'ENOENT' is of errno.h's family (E and a digit or capital letter)"},
    {"a message that no template holds", "table t\nA \"a\x04\"\n",
     "2: message holds byte 0x04, which gettext takes for the end of a context"},
    {"a name of the C++ header", "table t\nname \"a\"\n",
     "2: identifier 'name' is the generated code's C++ name function"},
    {"the C++ include guard", "table t\nERROR_TABLE_t_HPP \"a\"\n",
     "2: identifier 'ERROR_TABLE_t_HPP' is of errno.h's family (E and a digit or capital letter)"},
};

// Each bad input is reported with its line, fails, and leaves every file as
// it was: nothing new, and an output of an earlier run untouched.
TEST(SnagGen, RejectsBadInput) {
    // The trace names the case, and each one gets a directory of its own, so a file left by one
    // cannot hide a failure of the next.
    for (const bad_input &bad : bad_inputs) {
        SCOPED_TRACE(bad.what);
        scratch_dir scratch;
        write_file(scratch.path() / "bad.errors", bad.contents);
        // Stands for the output of an earlier run, at the very name that this run would write.
        write_file(scratch.path() / "bad_errors.h", "earlier\n");
        // Both options are on for every case, because some inputs are wrong only for the C++
        // header or the template: enumerators that coincide, or a byte that gettext cannot take.
        const auto run = run_tool(scratch.path(), {"bad.errors", "--cxx", "--pot", "bad.pot"});
        EXPECT_EQ(run.status, 2);
        // The whole of standard error is compared, so one mistake gives one line and no later
        // complaint that follows from it.
        EXPECT_EQ(run.err, "bad.errors:" + bad.message + "\n");
        EXPECT_EQ(files_in(scratch.path()), (std::set<std::string>{"bad.errors", "bad_errors.h"}));
        EXPECT_EQ(contents_of(scratch.path() / "bad_errors.h"), "earlier\n");
    }
}

// A file that cannot be written leaves none written, not even those before it.
TEST(SnagGen, WritesAllOrNothing) {
    scratch_dir scratch;
    write_file(scratch.path() / "x.errors", "table x\nA \"a\"\n");
    // The directory "missing" does not exist, so only the template cannot be written. The three
    // other files could have been, and the listing below shows that they were not.
    const auto run = run_tool(scratch.path(), {"x.errors", "--cxx", "--pot", "missing/x.pot"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "snag-gen: cannot write missing/x.pot: No such file or directory\n");
    EXPECT_EQ(files_in(scratch.path()), std::set<std::string>{"x.errors"});
}

TEST(SnagGen, RejectsBadCommandLines) {
    // A usage error is one line that names it, and where the help is.
    const std::string usage = "\nTry 'snag-gen --help'.\n";
    // An error in the command line is followed by the hint to --help, while a file that cannot be
    // read is not, since there the command line was well formed. "--pa" begins both --package and
    // --package-version, so it names neither. Names that do not exist, such as a.errors and
    // b.errors, show that the number of files is checked before one is opened.
    const struct {
        std::vector<std::string> arguments;
        std::string err;
    } cases[] = {
        {{}, "snag-gen: no description file" + usage},
        {{"a.errors", "b.errors"}, "snag-gen: more than one description file" + usage},
        {{"x.errors", "--c++"}, "snag-gen: unknown option --c++" + usage},
        {{"x.errors", "-q"}, "snag-gen: unknown option -q" + usage},
        {{"x.errors", "-\x7f"}, "snag-gen: unknown option -\\x7F" + usage},
        {{"x.errors", "--\x1b[2J"}, "snag-gen: unknown option --\\x1B[2J" + usage},
        {{"x.errors", "-o"}, "snag-gen: -o needs a value" + usage},
        {{"x.errors", "--pot"}, "snag-gen: --pot needs a value" + usage},
        {{"x.errors", "--cxx=yes"}, "snag-gen: --cxx takes no value" + usage},
        {{"x.errors", "--pa", "p"},
         "snag-gen: option --pa is ambiguous: --package, --package-version" + usage},
        {{"x.errors", "-n", "a/b"}, "snag-gen: invalid name 'a/b' for the generated files" + usage},
        {{"my table.errors"},
         "snag-gen: cannot name the generated files after my table.errors; give a name with -n" +
             usage},
        {{"-", "x.errors"}, "snag-gen: more than one description file" + usage},
        {{"--", "x.errors", "-n", "y"}, "snag-gen: more than one description file" + usage},
        {{"missing.errors"}, "snag-gen: cannot read missing.errors: No such file or directory\n"},
        {{""}, "snag-gen: the description needs a file name, not an empty one" + usage},
        {{"x.errors", "-o", ""}, "snag-gen: -o needs a file name, not an empty one" + usage},
        {{"x.errors", "--pot="}, "snag-gen: --pot needs a file name, not an empty one" + usage},
        // A file name is cut where no path is as long.
        {{std::string(5000, 'a') + ".errors"},
         "snag-gen: cannot read " + std::string(4096, 'a') + "...: File name too long\n"},
    };
    scratch_dir scratch;
    // The description is there and valid, so in the cases that name it the option is the only
    // thing wrong.
    write_file(scratch.path() / "x.errors", "table x\nA \"a\"\n");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.err);
        const auto run = run_tool(scratch.path(), c.arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, c.err);
    }
    // One look after the loop is enough: no case writes a file, so a stray output of one of them
    // would still be here.
    EXPECT_EQ(files_in(scratch.path()), std::set<std::string>{"x.errors"});
}

// Options as every other command takes them: values attached or apart,
// long names with = or apart and shortened while unambiguous, options
// before or after the file, and "--" before a file that looks like one.
TEST(SnagGen, TakesOptionsAsOtherCommandsDo) {
    // Four spellings of the same request, which must give the same three files. "--po", "--out"
    // and "--na" each begin one option only. "--package" is taken although --package-version
    // begins with it, because a full name wins over a longer one.
    const std::vector<std::string> forms[] = {
        {"x.errors", "-o", "out", "-n", "y", "--pot", "out/y.pot", "--package", "p"},
        {"x.errors", "-oout", "-ny", "--pot=out/y.pot", "--package=p"},
        {"--output-directory=out", "--name=y", "x.errors", "--po", "out/y.pot", "--package", "p"},
        {"--out", "out", "--na=y", "--pot=out/y.pot", "--package=p", "--", "x.errors"},
    };
    for (const auto &arguments : forms) {
        // The second argument differs in each form, so it tells which one failed.
        SCOPED_TRACE(arguments[1]);
        scratch_dir scratch;
        write_file(scratch.path() / "x.errors", "table x\nA \"a\"\n");
        // The directory is made beforehand, since both -o and the path of the template point into
        // it.
        fs::create_directory(scratch.path() / "out");
        const auto run = run_tool(scratch.path(), arguments);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(files_in(scratch.path() / "out"), (std::set<std::string>{"y.h", "y.c", "y.pot"}));
        // The backslash and the n are two characters of the template. Having them right after the
        // p shows that the package is the whole value, with no version added.
        EXPECT_NE(contents_of(scratch.path() / "out/y.pot").find("Project-Id-Version: p\\n"),
                  std::string::npos);
    }
    // A description whose name begins with a dash, after "--".
    scratch_dir scratch;
    // Without "--" this name would be read as options. The name for the outputs is given too, so
    // they are x.h and x.c.
    write_file(scratch.path() / "-x.errors", "table x\nA \"a\"\n");
    const auto run = run_tool(scratch.path(), {"-n", "x", "--", "-x.errors"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(files_in(scratch.path()), (std::set<std::string>{"-x.errors", "x.h", "x.c"}));
}

TEST(SnagGen, PrintsHelpThatListsEveryOption) {
    scratch_dir scratch;
    // "--h" is an abbreviation that only --help fits.
    for (const char *option : {"--help", "-h", "--h"}) {
        SCOPED_TRACE(option);
        // The help is printed although x.errors does not exist and an unknown option follows, so
        // neither is looked at before the help option takes effect.
        const auto run = run_tool(scratch.path(), {"x.errors", option, "--unknown"});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        // The options are listed as the help shows them, with the names of their values. An empty
        // result means that no problem was found, and otherwise the text says what is wrong. A new
        // option needs a line here.
        EXPECT_EQ(
            snag_test::help_problems(run.out, "snag-gen",
                                     {"-o, --output-directory=DIR", "-n, --name=NAME", "--cxx",
                                      "--no-embed", "--pot=FILE", "--man=PAGE", "--package=NAME",
                                      "--package-version=VERSION", "-h, --help", "--version"}),
            "");
    }
}

// A file that cannot be written for its size (a full file system, or the
// limit on a process's files) leaves nothing of its own behind, neither its
// temporary file nor those of the files written before it, and an earlier
// file as it was: the limit stops the first file, then the second.
TEST(SnagGen, LeavesNoTemporaryFileWhenWritingFails) {
    // A run without a limit, in a directory of its own, measures the files, so the limit below
    // follows the generated text when that changes.
    scratch_dir sizes;
    write_file(sizes.path() / "x.errors", "table x\nA \"a\"\n");
    ASSERT_EQ(run_tool(sizes.path(), {"x.errors", "--cxx"}).status, 0);
    const auto header_size = static_cast<rlim_t>(fs::file_size(sizes.path() / "x_errors.h"));
    // The second case rests on this: a limit of the header's size lets the header through whole
    // and stops the longer .c. With the sizes the other way round the .c would fit too.
    ASSERT_LT(header_size, fs::file_size(sizes.path() / "x_errors.c"));
    // A limit of 0 refuses the first byte of the header. The paths begin with "./" because the
    // outputs go to the current directory when -o is not given.
    const struct {
        rlim_t limit;
        const char *failing;
    } cases[] = {{0, "./x_errors.h"}, {header_size, "./x_errors.c"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.failing);
        scratch_dir scratch;
        write_file(scratch.path() / "x.errors", "table x\nA \"a\"\n");
        // The C++ header comes after both failing files, so its earlier contents must survive in
        // both cases.
        write_file(scratch.path() / "x_errors.hpp", "earlier\n");
        // A plain copy for the callback to capture by value.
        const rlim_t limit = c.limit;
        std::vector<std::string> environment;
#ifdef SNAG_COVERAGE
        // The limit cuts the counters short too: elsewhere than the build's.
        const scratch_dir counters;
        environment.push_back("GCOV_PREFIX=" + counters.path().string());
#endif
        // The limit is set in the child, so the test process can still write its own files.
        const auto run = run_tool(scratch.path(), {"x.errors", "--cxx"}, environment, [limit] {
            // Past the limit a write fails with EFBIG, once SIGXFSZ is ignored.
            const rlimit files{limit, limit};
            // By default SIGXFSZ ends the process, and snag-gen would have no chance to report or
            // clean up. Both the ignored signal and the limit stay in force across exec, so
            // setting them here is enough.
            if (std::signal(SIGXFSZ, SIG_IGN) == SIG_ERR || setrlimit(RLIMIT_FSIZE, &files) != 0) {
                _exit(126);
            }
        });
        EXPECT_EQ(run.status, 1);
        // Under the limit a coverage build may complain on standard error too, and those lines are
        // taken out before the comparison. strerror gives the same text that snag-gen is expected
        // to print for EFBIG.
        EXPECT_EQ(snag_test::without_coverage_complaints(run.err),
                  "snag-gen: cannot write "s + c.failing + ": " + std::strerror(EFBIG) + "\n");
        // The input and the earlier C++ header are all that is left: no header, even where its
        // text fitted the limit, and no temporary name.
        EXPECT_EQ(files_in(scratch.path()), (std::set<std::string>{"x.errors", "x_errors.hpp"}));
        EXPECT_EQ(contents_of(scratch.path() / "x_errors.hpp"), "earlier\n");
    }
}

// A target that cannot be replaced is found before any other is: the
// earlier .h stays beside the directory where the .c would go.
TEST(SnagGen, ChecksEveryTargetBeforeReplacingAny) {
    scratch_dir scratch;
    write_file(scratch.path() / "x.errors", "table x\nA \"a\"\n");
    write_file(scratch.path() / "x_errors.h", "earlier\n");
    // A rename cannot put a file in the place of a directory, so this target is certain to fail,
    // and it is the second one.
    fs::create_directory(scratch.path() / "x_errors.c");
    const auto run = run_tool(scratch.path(), {"x.errors"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "snag-gen: cannot replace ./x_errors.c: Is a directory\n");
    // If each target were checked only when its turn came, the header would already hold the new
    // text here.
    EXPECT_EQ(contents_of(scratch.path() / "x_errors.h"), "earlier\n");
    EXPECT_EQ(files_in(scratch.path()),
              (std::set<std::string>{"x.errors", "x_errors.h", "x_errors.c"}));
}

// Fails the rename into place of the file whose path ends in failing_suffix.
const char *failing_suffix = "";
// Stands in for rename in write_files and reports failure the same way, with -1 and errno set. The
// suffix comes from a variable, since the two parameters leave no room for it. An empty suffix
// fits every path, so a test has to set it before the call.
int failing_rename(const char *from, const char *to) {
    const std::string target = to;
    const std::string suffix = failing_suffix;
    // The sizes are compared first because the subtraction is unsigned: with a path shorter than
    // the suffix it would wrap round, and substr would throw.
    if (target.size() >= suffix.size() && target.substr(target.size() - suffix.size()) == suffix) {
        errno = EPERM;
        return -1;
    }
    return std::rename(from, to);
}

// When a rename fails after others succeeded (a file of someone else's in a
// sticky directory), the files replaced before it are put back and the new
// ones removed.
TEST(SnagGen, PutsBackWhatItReplacedWhenARenameFails) {
    // Failing at b.txt tests that a.txt, already replaced, is restored. Failing at c.txt tests
    // also that b.txt, already in place and new, is taken away again.
    for (const char *suffix : {"b.txt", "c.txt"}) {
        SCOPED_TRACE(suffix);
        scratch_dir scratch;
        const fs::path dir = scratch.path();
        // Only a.txt and c.txt exist beforehand; b.txt is left out on purpose, as the file with
        // nothing to put back.
        write_file(dir / "a.txt", "earlier a\n");
        write_file(dir / "c.txt", "earlier c\n");
        // Set after the earlier files are in place and before write_files runs, since
        // failing_rename reads it at each call.
        failing_suffix = suffix;
        const std::vector<snag_tools::output_file> files = {
            {(dir / "a.txt").string(), "new a\n"},
            {(dir / "b.txt").string(), "new b\n"},
            {(dir / "c.txt").string(), "new c\n"},
        };
        // Called in this process, because a child running snag-gen could not be given another
        // rename.
        EXPECT_THROW(snag_tools::write_files(files, failing_rename), snag_tools::output_error);
        EXPECT_EQ(contents_of(dir / "a.txt"), "earlier a\n");
        EXPECT_EQ(contents_of(dir / "c.txt"), "earlier c\n");
        // Neither b.txt nor a saved copy of an earlier file may remain.
        EXPECT_EQ(files_in(dir), (std::set<std::string>{"a.txt", "c.txt"}));
    }
}

TEST(SnagGen, ReplacesEarlierFilesAndLeavesNothingElse) {
    scratch_dir scratch;
    write_file(scratch.path() / "x.errors", "table x\nA \"a\"\n");
    write_file(scratch.path() / "x_errors.h", "earlier\n");
    ASSERT_EQ(run_tool(scratch.path(), {"x.errors"}).status, 0);
    // Shows only that the old text is gone. What the new text has to be is the matter of the
    // golden test.
    EXPECT_NE(contents_of(scratch.path() / "x_errors.h"), "earlier\n");
    EXPECT_EQ(files_in(scratch.path()),
              (std::set<std::string>{"x.errors", "x_errors.h", "x_errors.c"}));
}

// No output may be the input or another output, however it is named.
TEST(SnagGen, RefusesAnOutputThatIsTheInputOrAnotherOutput) {
    // The same file is reached by an equal name, by a path through "sub/..", and by a hard link,
    // so comparing names as text would not be enough. The generated headers do not exist yet when
    // they are compared, so two outputs must also be recognised as one before either is there.
    const struct {
        std::vector<std::string> arguments;
        std::string first_line;
    } cases[] = {
        {{"x.errors", "--pot", "x.errors"},
         "snag-gen: the output x.errors is the description file x.errors"},
        {{"x.errors", "--pot", "sub/../x.errors"},
         "snag-gen: the output sub/../x.errors is the description file x.errors"},
        {{"x.errors", "--pot", "link.pot"},
         "snag-gen: the output link.pot is the description file x.errors"},
        {{"x.errors", "--pot", "x_errors.h"},
         "snag-gen: the outputs ./x_errors.h and x_errors.h are the same file"},
        {{"x.errors", "-o", "sub/..", "--cxx", "--pot", "./x_errors.hpp"},
         "snag-gen: the outputs sub/../x_errors.hpp and ./x_errors.hpp are the same file"},
        {{"sub/../x.errors", "--pot", "x.errors"},
         "snag-gen: the output x.errors is the description file sub/../x.errors"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.first_line);
        scratch_dir scratch;
        write_file(scratch.path() / "x.errors", "table x\nA \"a\"\n");
        // "sub/.." leads back here only if sub exists.
        fs::create_directory(scratch.path() / "sub");
        // A hard link is a second name of the same file, with nothing in its path that leads to
        // the first, so only the identity of the file gives it away.
        fs::create_hard_link(scratch.path() / "x.errors", scratch.path() / "link.pot");
        const auto run = run_tool(scratch.path(), c.arguments);
        EXPECT_EQ(run.status, 2);
        // The first line carries the reason, and what follows it is left out of the comparison.
        EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.first_line);
        // The description was the file at risk, so its contents are checked and not just its name.
        EXPECT_EQ(contents_of(scratch.path() / "x.errors"), "table x\nA \"a\"\n");
        EXPECT_EQ(files_in(scratch.path()), (std::set<std::string>{"x.errors", "sub", "link.pot"}));
    }
}

TEST(SnagGen, SkipsAByteOrderMark) {
    scratch_dir scratch;
    write_file(scratch.path() / "plain.errors", "table t\nA \"a\"\n");
    // The three bytes are the UTF-8 form of the mark. The last escape ends at the t of "table",
    // which is not a hexadecimal digit.
    write_file(scratch.path() / "bom.errors", "\xEF\xBB\xBFtable t\nA \"a\"\n");
    ASSERT_EQ(run_tool(scratch.path(), {"plain.errors", "-n", "out"}).status, 0);
    // Read before the second run, which writes to the same name. Sharing the name keeps the
    // include line equal, so only the first line, naming the description, differs and is cut off
    // below.
    const std::string plain = contents_of(scratch.path() / "out.c");
    const auto run = run_tool(scratch.path(), {"bom.errors", "-n", "out"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string bom = contents_of(scratch.path() / "out.c");
    EXPECT_EQ(bom.substr(bom.find('\n')), plain.substr(plain.find('\n')));
}

TEST(SnagGen, SaysWhyADirectoryCannotBeRead) {
    scratch_dir scratch;
    fs::create_directory(scratch.path() / "dir.errors");
    const auto run = run_tool(scratch.path(), {"dir.errors"});
    // An unreadable description counts as bad input, so the status is 2, where a directory in the
    // place of an output gives 1.
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "snag-gen: cannot read dir.errors: Is a directory\n");
}

// A name as long as a file's name may be (255 bytes with .hpp) still has
// temporary files beside it.
TEST(SnagGen, TakesTheLongestNameThatMakesFileNames) {
    scratch_dir scratch;
    write_file(scratch.path() / "x.errors", "table x\nA \"a\"\n");
    // This makes 251 letters, and 255 bytes with ".hpp". A temporary name made by adding to the
    // target's name would be too long for the file system.
    const std::string name(255 - std::string(".hpp").size(), 'n');
    const auto run = run_tool(scratch.path(), {"x.errors", "-n", name, "--cxx"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The comparison also shows that no temporary file was left under some shortened name.
    EXPECT_EQ(files_in(scratch.path()),
              (std::set<std::string>{"x.errors", name + ".h", name + ".c", name + ".hpp"}));
}

TEST(SnagGen, TakesTheLongestMessageOfC99) {
    scratch_dir scratch;
    // The longest that is accepted: the case of 4096 bytes in bad_inputs is the first refused.
    const std::string message(4095, 'm');
    write_file(scratch.path() / "x.errors", "table x\nA \"" + message + "\"\n");
    const auto run = run_tool(scratch.path(), {"x.errors"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The message must stand in one piece between its quotes, not split into several literals.
    EXPECT_NE(contents_of(scratch.path() / "x_errors.c").find("\"" + message + "\""),
              std::string::npos);
}

// The page of a table lists every code in the order of the table; roff's
// own characters in the texts are text.
TEST(SnagGen, WritesAManualPageOfTheTable) {
    scratch_dir scratch;
    // The texts are chosen for what roff would misread: a dot and an apostrophe at the start of a
    // line, backslashes, and blanks at the end. Two empty help lines in a row and a tab before a
    // word test how paragraphs are filled, and the second entry has an empty message.
    write_file(scratch.path() / "copy.errors", "table copy\n"
                                               "prefix COPY_\n"
                                               "DISK_FULL \".Disk \\\\ full\\t\"\n"
                                               "    > The volume is full.\n"
                                               "    > 'Free space \\fB on it.  \n"
                                               "    >\n"
                                               "    >\n"
                                               "    > \tThen copy again.\n"
                                               "EMPTY \"\"\n");
    // The build time is fixed, so the date in the page's heading is 2023-11-14 on each run.
    const auto run = run_tool(scratch.path(), {"copy.errors", "--man", "copy-errors.7"},
                              {"SOURCE_DATE_EPOCH=1700000000"});
    ASSERT_EQ(run.status, 0) << run.err;
    // A line that begins with a dot or an apostrophe gets "\&" in front, or roff would take it for
    // a request. The message is shown with its one backslash doubled and its tab as \x09, each
    // backslash written as "\e". Help loses the blanks at the ends of its lines, and the two empty
    // lines make one paragraph break. An empty message leaves out the colon too. With c, o, p and
    // y as 29, 41, 42 and 51, the base is (((29 * 64 + 41) * 64 + 42) * 64 + 51) * 256, or
    // 1989849856.
    EXPECT_EQ(contents_of(scratch.path() / "copy-errors.7"),
              ".\\\" generated by snag-gen from copy.errors\n"
              ".nr HY 0\n"
              ".TH COPY\\-ERRORS 7 2023-11-14 \"\" \"Error codes\"\n"
              ".SH NAME\n"
              "copy\\-errors \\- the error codes of the table copy\n"
              ".SH DESCRIPTION\n"
              "The table\n"
              ".B copy\n"
              "has the base 1989849856 (0x769AB300) and 2 codes, listed below in the order of the "
              "table with their symbolic names, values in decimal and hexadecimal, and messages.\n"
              ".SH CODES\n"
              ".TP\n"
              ".B COPY_DISK_FULL\n"
              "1989849856 (0x769AB300): \\&.Disk \\e\\e full\\ex09\n"
              ".IP\n"
              "The volume is full.\n"
              "\\&'Free space \\efB on it.\n"
              ".IP\n"
              "Then copy again.\n"
              ".TP\n"
              ".B COPY_EMPTY\n"
              "1989849857 (0x769AB301)\n"
              ".SH SEE ALSO\n"
              ".BR snag\\-code (1)\n");
}

// The section is the page's extension when it begins with a digit; the
// header's source is the template's package.
TEST(SnagGen, NamesTheManualPageAfterTheTable) {
    // "3snag" begins with a digit and is taken whole. "man" does not, and ".3" is a name with no
    // extension, so both fall back to section 7. The title follows the table in each case,
    // whatever the page or the description is called. A double quote in the package becomes
    // "\(dq", since a plain one would end the quoted argument.
    const struct {
        std::string page;
        std::vector<std::string> more;
        std::string header;
    } cases[] = {
        {"copy-errors.7", {}, ".TH COPY\\-ERRORS 7 1970-01-01 \"\" \"Error codes\"\n"},
        {"errors.3snag", {}, ".TH COPY\\-ERRORS 3snag 1970-01-01 \"\" \"Error codes\"\n"},
        {"copy.man", {}, ".TH COPY\\-ERRORS 7 1970-01-01 \"\" \"Error codes\"\n"},
        {".3", {}, ".TH COPY\\-ERRORS 7 1970-01-01 \"\" \"Error codes\"\n"},
        {"copy-errors.7",
         {"--package", "copy \"tool\"", "--package-version", "1.2"},
         ".TH COPY\\-ERRORS 7 1970-01-01 \"copy \\(dqtool\\(dq 1.2\" \"Error codes\"\n"},
    };
    // The cases share a directory. The last one writes the page of the first again, and each page
    // is read right after its own run.
    scratch_dir scratch;
    write_file(scratch.path() / "x.errors", "table copy\nA \"a\"\n");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.page);
        std::vector<std::string> arguments = {"x.errors", "--man", c.page};
        arguments.insert(arguments.end(), c.more.begin(), c.more.end());
        // The epoch 0 gives the date 1970-01-01, so the headers can be written out in full.
        const auto run = run_tool(scratch.path(), arguments, {"SOURCE_DATE_EPOCH=0"});
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string page = contents_of(scratch.path() / c.page);
        // The newline in front requires the request at the start of a line, where roff looks for
        // it.
        EXPECT_NE(page.find("\n" + c.header), std::string::npos) << page;
        EXPECT_NE(page.find("\ncopy\\-errors \\- "), std::string::npos);
    }
    // Without a build time, the date of this snag-gen's release: the same
    // description gives the same page.
    const auto run = run_tool(scratch.path(), {"x.errors", "--man", "copy-errors.7"});
    ASSERT_EQ(run.status, 0) << run.err;
    // run_tool takes SOURCE_DATE_EPOCH out of the environment, so a value set for the build cannot
    // reach this run. The date is a string literal that joins its neighbours when compiled.
    EXPECT_NE(contents_of(scratch.path() / "copy-errors.7")
                  .find("\n.TH COPY\\-ERRORS 7 " SNAG_GEN_RELEASE_DATE " \"\""),
              std::string::npos);
}

// Each help text is a msgid of its own, or one with the equal message, with
// a comment naming its code.
TEST(SnagGen, PutsHelpTextsInTheTemplate) {
    scratch_dir scratch;
    // The help of AGAIN is the same text as the message of FULL, which makes the one pair that has
    // to be merged.
    write_file(scratch.path() / "x.errors", "table x\n"
                                            "prefix X_\n"
                                            "FULL \"Disk full\"\n"
                                            "    > Free space.\n"
                                            "    >\n"
                                            "    > Then \"retry\".\n"
                                            "AGAIN \"Full again\"\n"
                                            "    > Disk full\n"
                                            "QUIET \"Quiet\"\n");
    const auto run = run_tool(scratch.path(), {"x.errors", "--pot", "x.pot"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string pot = contents_of(scratch.path() / "x.pot");
    EXPECT_EQ(pot.substr(pot.find("\n\n") + 2), "#. X_FULL = 0x3200\n"
                                                "#. help of X_AGAIN = 0x3201\n"
                                                "#: x.errors:3 x.errors:8\n"
                                                "msgid \"Disk full\"\n"
                                                "msgstr \"\"\n"
                                                "\n"
                                                "#. help of X_FULL = 0x3200\n"
                                                "#: x.errors:4\n"
                                                "msgid \"Free space.\\n\\nThen \\\"retry\\\".\"\n"
                                                "msgstr \"\"\n"
                                                "\n"
                                                "#. X_AGAIN = 0x3201\n"
                                                "#: x.errors:7\n"
                                                "msgid \"Full again\"\n"
                                                "msgstr \"\"\n"
                                                "\n"
                                                "#. X_QUIET = 0x3202\n"
                                                "#: x.errors:9\n"
                                                "msgid \"Quiet\"\n"
                                                "msgstr \"\"\n");
}

// The header is the translation of the empty msgid, the first entry of a template, so it runs from
// the first msgstr to the first empty line. If there is no such msgstr, substr throws and the test
// fails.
std::string template_header(const std::string &pot) {
    return pot.substr(pot.find("msgstr \"\"\n"), pot.find("\n\n") - pot.find("msgstr \"\"\n"));
}

TEST(SnagGen, FillsTheTemplateHeaderFromTheCommandLineAndTheBuildTime) {
    // The expected fields run up to PO-Revision-Date, so a case without a build time also shows
    // that no creation date was written between the two. The epoch 1700000000 is 22:13:20 on its
    // day, and the seconds are dropped.
    const struct {
        std::vector<std::string> arguments;
        std::vector<std::string> environment;
        std::string first_fields;
    } cases[] = {
        {{}, {}, "\"Project-Id-Version: PACKAGE VERSION\\n\"\n\"PO-Revision-Date:"},
        {{"--package", "copy", "--package-version", "1.2"},
         {},
         "\"Project-Id-Version: copy 1.2\\n\"\n\"PO-Revision-Date:"},
        {{"--package", "copy \"tool\""},
         {},
         "\"Project-Id-Version: copy \\\"tool\\\"\\n\"\n\"PO-Revision-Date:"},
        {{},
         {"SOURCE_DATE_EPOCH=0"},
         "\"Project-Id-Version: PACKAGE VERSION\\n\"\n"
         "\"POT-Creation-Date: 1970-01-01 00:00+0000\\n\"\n\"PO-Revision-Date:"},
        {{"--package", "copy"},
         {"SOURCE_DATE_EPOCH=1700000000"},
         "\"Project-Id-Version: copy\\n\"\n"
         "\"POT-Creation-Date: 2023-11-14 22:13+0000\\n\"\n\"PO-Revision-Date:"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.first_fields);
        scratch_dir scratch;
        write_file(scratch.path() / "x.errors", "table x\nA \"a\"\n");
        std::vector<std::string> arguments = {"x.errors", "--pot", "x.pot"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        // The environment of the case reaches only the child, so one build time cannot carry over
        // to the next case.
        const auto run = run_tool(scratch.path(), arguments, c.environment);
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string header = template_header(contents_of(scratch.path() / "x.pot"));
        // "PO-Revision-Date:" has 17 characters, so the comparison ends right after the colon and
        // leaves out the value and the fields that follow.
        EXPECT_EQ(header.substr(0, header.find("PO-Revision-Date:") + 17),
                  "msgstr \"\"\n" + c.first_fields);
    }
}

TEST(SnagGen, RefusesBadTemplateFields) {
    // A line break in the package would start a header field of its own, so control characters are
    // refused there. The build time has to be a plain count, so a word and a negative number are
    // refused alike.
    const struct {
        std::vector<std::string> arguments;
        std::vector<std::string> environment;
        int status;
        std::string first_line;
    } cases[] = {
        {{"--package-version", "1.2"}, {}, 2, "snag-gen: --package-version needs --package"},
        {{"--package", "a\nProject-Id-Version: b"},
         {},
         2,
         "snag-gen: --package holds a control character"},
        {{},
         {"SOURCE_DATE_EPOCH=yesterday"},
         2,
         "snag-gen: SOURCE_DATE_EPOCH is not a number of seconds: yesterday"},
        {{},
         {"SOURCE_DATE_EPOCH=-1"},
         2,
         "snag-gen: SOURCE_DATE_EPOCH is not a number of seconds: -1"},
    };
    // One directory serves all the cases, because none of them may write. The listing after the
    // loop would show a file left by one of them.
    scratch_dir scratch;
    write_file(scratch.path() / "x.errors", "table x\nA \"a\"\n");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.first_line);
        std::vector<std::string> arguments = {"x.errors", "--pot", "x.pot"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const auto run = run_tool(scratch.path(), arguments, c.environment);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.first_line);
    }
    EXPECT_EQ(files_in(scratch.path()), std::set<std::string>{"x.errors"});
}

TEST(SnagGen, PrintsItsVersion) {
    scratch_dir scratch;
    // No description is given, so the version must be printed before one is asked for.
    const auto run = run_tool(scratch.path(), {"--version"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "snag-gen " SNAG_GEN_VERSION "\n");
}

// Something at path that is not a regular file, made by the test.
struct special_file {
    const char *what;
    std::function<bool(const fs::path &)> make; // false: cannot be made here
    std::string reason;
};

// Defined before special_files, which copies both texts when it is initialised: objects of one
// file are initialised in the order of their definitions.
const std::string not_regular = "it is not a regular file";
const std::string link_not_regular = "it is a symbolic link, and not to a regular file";

// The makers report failure instead of asserting, so a system that refuses one kind, such as a
// device node without privileges, skips that kind alone. A link that leads nowhere is refused like
// one to a FIFO or a directory, and no file is created through it.
const special_file special_files[] = {
    {"FIFO", [](const fs::path &p) { return mkfifo(p.c_str(), 0644) == 0; }, not_regular},
    {"socket", snag_test::make_socket, not_regular},
    // A null device of the test's own, where one may be made.
    {"device node",
     [](const fs::path &p) { return mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; },
     not_regular},
    {"link to a FIFO",
     [](const fs::path &p) {
         // The FIFO gets the link's name with ".fifo" added. The link holds only the file name,
         // since a relative target is looked up from the directory of the link.
         return mkfifo((p.string() + ".fifo").c_str(), 0644) == 0 &&
                symlink((p.filename().string() + ".fifo").c_str(), p.c_str()) == 0;
     },
     link_not_regular},
    {"link to a directory", [](const fs::path &p) { return symlink(".", p.c_str()) == 0; },
     link_not_regular},
    {"link to nothing", [](const fs::path &p) { return symlink("missing", p.c_str()) == 0; },
     link_not_regular},
};

// An output that is not a regular file is never removed or replaced, for
// --pot or in -o DIR, and nothing is written.
TEST(SnagGen, RefusesOutputsThatAreNotRegularFiles) {
    for (const special_file &special : special_files) {
        // Each kind is tried at the path given with --pot and at a name that snag-gen makes
        // itself, since both have to be checked.
        for (const bool as_template : {true, false}) {
            SCOPED_TRACE(std::string(special.what) + (as_template ? " as --pot" : " as the .c"));
            scratch_dir scratch;
            write_file(scratch.path() / "x.errors", "table x\nA \"a\"\n");
            const std::string target = as_template ? "x.pot" : "x_errors.c";
            // A kind that cannot be made is noted and passed over, so the test does not fail for
            // what the system forbids.
            if (!special.make(scratch.path() / target)) {
                std::printf("note: cannot make a %s here; not checked\n", special.what);
                continue;
            }
            // Taken after the special file is made, since a link to a FIFO adds two names.
            const auto before = files_in(scratch.path());
            struct stat made {};
            // lstat looks at the link itself. stat would follow it, and would fail on the link
            // that leads nowhere.
            ASSERT_EQ(lstat((scratch.path() / target).c_str(), &made), 0);
            // The command is the same in both rounds; only the name already taken decides which
            // output is refused.
            const auto run = run_tool(scratch.path(), {"x.errors", "--pot", "x.pot"});
            EXPECT_EQ(run.status, 1);
            // A path given with --pot is shown as it was typed, while an output in the default
            // directory is shown with "./" in front.
            EXPECT_EQ(run.err, "snag-gen: cannot replace " + std::string(as_template ? "" : "./") +
                                   target + ": " + special.reason + "\n");
            EXPECT_EQ(files_in(scratch.path()), before);
            struct stat after {};
            ASSERT_EQ(lstat((scratch.path() / target).c_str(), &after), 0);
            // The mode holds the kind of file as well as its permissions. With the same inode it
            // shows that the file was left alone, not removed and made again.
            EXPECT_EQ(after.st_mode, made.st_mode);
            EXPECT_EQ(after.st_ino, made.st_ino);
        }
    }
}

// Through a symbolic link, the file it leads to is replaced in its own
// directory, and the link stays.
TEST(SnagGen, ReplacesTheFileThatALinkLeadsTo) {
    scratch_dir scratch;
    const fs::path dir = scratch.path();
    fs::create_directory(dir / "real");
    write_file(dir / "x.errors", "table x\nA \"a\"\n");
    write_file(dir / "real" / "x.pot", "earlier\n");
    // The target is relative to the directory of the link, which is also where snag-gen runs.
    fs::create_symlink("real/x.pot", dir / "x.pot");
    const auto run = run_tool(dir, {"x.errors", "--pot", "x.pot"});
    ASSERT_EQ(run.status, 0) << run.err;
    // A rename onto the link's own path would have put a regular file in its place, so the link
    // and what it holds are both checked.
    EXPECT_TRUE(fs::is_symlink(dir / "x.pot"));
    EXPECT_EQ(fs::read_symlink(dir / "x.pot"), "real/x.pot");
    EXPECT_NE(contents_of(dir / "real" / "x.pot").find("msgid \"a\"\n"), std::string::npos);
    // The temporary file has to be gone from the directory of the real file as well as from that
    // of the link.
    EXPECT_EQ(files_in(dir / "real"), std::set<std::string>{"x.pot"});
    EXPECT_EQ(files_in(dir),
              (std::set<std::string>{"x.errors", "x.pot", "real", "x_errors.h", "x_errors.c"}));
}

// The outputs get the mode that a newly created file gets under the umask,
// not mkstemp's 0600, whether they are new or replace earlier ones.
TEST(SnagGen, GivesTheOutputsTheModeOfTheUmask) {
    // The first mask gives 0644 and the second 0600. Only the first can tell the right mode from
    // mkstemp's, and the second shows that a strict umask is respected.
    for (const mode_t mask : {mode_t{022}, mode_t{077}}) {
        SCOPED_TRACE(mask);
        scratch_dir scratch;
        write_file(scratch.path() / "x.errors", "table x\nA \"a\"\n");
        write_file(scratch.path() / "x_errors.h", "earlier\n");
        // The earlier header is readable by its owner alone, so a mode copied from the replaced
        // file would show under the mask 022.
        fs::permissions(scratch.path() / "x_errors.h",
                        fs::perms::owner_read | fs::perms::owner_write);
        // The mask is set in the child, so the test's own files keep the usual one.
        const auto run = run_tool(scratch.path(), {"x.errors", "--cxx", "--pot", "x.pot"}, {},
                                  [mask] { umask(mask); });
        ASSERT_EQ(run.status, 0) << run.err;
        for (const char *name : {"x_errors.h", "x_errors.c", "x_errors.hpp", "x.pot"}) {
            struct stat status {};
            ASSERT_EQ(stat((scratch.path() / name).c_str(), &status), 0) << name;
            // 07777 takes away the bits for the kind of file. What is left must be 0666 without
            // the bits of the mask, for the replaced header as for the new files.
            EXPECT_EQ(status.st_mode & 07777, 0666 & ~mask) << name;
        }
    }
}

// The description must be a regular file of at most max_description_size
// bytes; nothing else is read, and nothing past the bound.
TEST(SnagGen, ReadsOnlyARegularFileOfBoundedSize) {
    scratch_dir scratch;
    const fs::path dir = scratch.path();
    const std::size_t bound = snag_tools::max_description_size;
    const std::string table = "table x\nA \"a\"\n";
    // Exactly the bound, with a comment to fill it; one byte more, sparse.
    std::string full = table + "#" + std::string(bound - table.size() - 2, '-') + "\n";
    write_file(dir / "full.errors", full);
    write_file(dir / "over.errors", "");
    // Growing the empty file by its size alone makes it one byte too long without writing that
    // much.
    fs::resize_file(dir / "over.errors", bound + 1);
    // Opening a FIFO with no writer waits by default, so a program that did not guard against it
    // would hang here instead of failing.
    ASSERT_EQ(mkfifo((dir / "fifo.errors").c_str(), 0644), 0);
    // Reading this device never comes to an end. It is tried both through a link and by its own
    // path, so the kind of the file must be judged where the link leads.
    fs::create_symlink("/dev/zero", dir / "zero.errors");
    const struct {
        std::string input;
        int status;
        std::string error;
    } cases[] = {
        {"full.errors", 0, ""},
        {"over.errors", 2,
         "snag-gen: cannot read over.errors: larger than " + std::to_string(bound) + " bytes\n"},
        {"fifo.errors", 2, "snag-gen: cannot read fifo.errors: not a regular file\n"},
        {"zero.errors", 2, "snag-gen: cannot read zero.errors: not a regular file\n"},
        {"/dev/zero", 2, "snag-gen: cannot read /dev/zero: not a regular file\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.input);
        // The name for the outputs is given, so a complaint about naming them after the input
        // cannot come before the one about reading it.
        const auto run = run_tool(dir, {c.input, "-n", "out"});
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err, c.error);
    }
}

// A write to standard output that fails is an error.
TEST(SnagGen, FailsWhenStandardOutputCannotBeWritten) {
    scratch_dir scratch;
    for (const char *option : {"--version", "--help"}) {
        SCOPED_TRACE(option);
        // The output is redirected in the child after the usual capture is set up, so it goes to
        // the device and the message still arrives on standard error.
        const auto run = run_tool(scratch.path(), {option}, {}, [] {
            // /dev/full refuses each write with the error for a full device, whose text is
            // expected below.
            const int fd = open("/dev/full", O_WRONLY);
            if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0) {
                _exit(126);
            }
        });
        // This is 2, not the 1 of an output file that cannot be written.
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, "snag-gen: cannot write the standard output: No space left on device\n");
    }
}

// Every template that snag-gen writes passes msgfmt --check: messages with
// every control byte that a template can hold, and non-ASCII header fields.
// What no template can hold is refused.
TEST(SnagGen, WritesTemplatesThatMsgfmtTakes) {
#ifndef SNAG_MSGFMT
    GTEST_SKIP() << "msgfmt was not found";
#else
    scratch_dir scratch;
    std::string description = "table x\n";
    // Goes through the control bytes with one entry each, named after the byte's number. NUL is
    // left out because a message cannot hold it, 0x04 because the template refuses it, and the
    // newline because a raw one would end the line inside the string; it comes in as an escape in
    // LINES.
    for (int byte = 1; byte < 0x20; ++byte) {
        if (byte != 0x04 && byte != '\n') {
            description += "C" + std::to_string(byte) + " \"a" +
                           std::string(1, static_cast<char>(byte)) + "b\"\n";
        }
    }
    // DEL is split into two literals, or the b would be read as part of the hex escape. LINES
    // begins and ends with a newline, and UTF8 has characters of two and three bytes.
    description += "DEL \"a\x7F"
                   "b\"\nLINES \"\\nfirst\\nsecond\\n\"\nUTF8 \"\xC3\xA9 \xE2\x82\xAC\"\n";
    // Help texts of several lines, one of them also a message.
    description += "HELP \"h\"\n    > \xC3\xA9 first\n    >\n    > \"second\"\tthird\\\n"
                   "AGAIN \"again\"\n    > h\n";
    // The description holds raw control bytes, a carriage return in the middle of a message among
    // them. Only one right before the newline belongs to the end of a line.
    write_file(scratch.path() / "x.errors", description);
    const auto run =
        run_tool(scratch.path(), {"x.errors", "--pot", "x.pot", "--package", "caf\xC3\xA9",
                                  "--package-version", "1.0 \xE2\x82\xAC"});
    ASSERT_EQ(run.status, 0) << run.err;
    snag_test::child_options quiet;
    // What msgfmt prints on standard output is thrown away, and its complaints on standard error
    // are kept for the failure message.
    quiet.before_exec = [] {
        const int fd = open("/dev/null", O_WRONLY);
        if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0) {
            _exit(126);
        }
    };
    // The compiled catalogue goes to /dev/null, since only the verdict of --check is wanted.
    const auto check = snag_test::run_captured(
        {SNAG_MSGFMT}, {"--check", "-o", "/dev/null", (scratch.path() / "x.pot").string()}, quiet);
    EXPECT_EQ(check.status, 0) << check.standard_error;

    // The first case fails in the description and is reported with its file and line. The other
    // two fail in an option and are reported under the program's name. The byte E9 alone is an
    // unfinished sequence, and C0 AF is an overlong one, so neither is valid UTF-8.
    const struct {
        std::string contents;
        std::vector<std::string> options;
        std::string first_line;
    } refused[] = {
        {"table x\nA \"a\"\nB \"a\x04"
         "b\"\n",
         {},
         "x.errors:3: message holds byte 0x04, which gettext takes for the end of a context"},
        {"table x\nA \"a\"\n", {"--package", "caf\xE9"}, "snag-gen: --package is not valid UTF-8"},
        {"table x\nA \"a\"\n",
         {"--package", "p", "--package-version", "\xC0\xAF"},
         "snag-gen: --package-version is not valid UTF-8"},
    };
    for (const auto &r : refused) {
        SCOPED_TRACE(r.first_line);
        // A new directory for each case, since the one outside the loop already holds the files of
        // the accepted run.
        scratch_dir bad;
        write_file(bad.path() / "x.errors", r.contents);
        std::vector<std::string> arguments = {"x.errors", "--pot", "x.pot"};
        arguments.insert(arguments.end(), r.options.begin(), r.options.end());
        const auto refusal = run_tool(bad.path(), arguments);
        EXPECT_EQ(refusal.status, 2);
        EXPECT_EQ(refusal.err.substr(0, refusal.err.find('\n')), r.first_line);
        // A template that is refused stops the header and the source as well.
        EXPECT_EQ(files_in(bad.path()), std::set<std::string>{"x.errors"});
    }
#endif
}

} // namespace

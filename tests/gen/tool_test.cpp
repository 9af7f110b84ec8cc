// snag-gen run as its users run it: the output for a fixed input, byte for
// byte, and what it says and leaves behind for bad input.
#include "child_process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

const fs::path golden_dir = SNAG_GEN_GOLDEN;

// A fresh directory, removed with everything in it at the end.
class ScratchDir {
  public:
    ScratchDir() {
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern =
            std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/snag-gen-test.XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        path_ = pattern;
    }
    ~ScratchDir() { fs::remove_all(path_); }
    ScratchDir(const ScratchDir &) = delete;
    ScratchDir &operator=(const ScratchDir &) = delete;

    const fs::path &path() const { return path_; }

  private:
    fs::path path_;
};

std::string contents_of(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path &path, const std::string &contents) {
    std::ofstream(path, std::ios::binary) << contents;
}

std::set<std::string> files_in(const fs::path &dir) {
    std::set<std::string> names;
    for (const auto &entry : fs::directory_iterator(dir)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// Runs snag-gen in dir with arguments.
snag_test::ChildRun run_tool(const fs::path &dir, const std::vector<std::string> &arguments) {
    snag_test::ChildOptions options;
    const std::string where = dir.string();
    options.before_exec = [where] {
        if (chdir(where.c_str()) != 0) {
            _exit(126);
        }
    };
    return snag_test::run_captured(snag_test::command_of(SNAG_TEST_EMULATOR, SNAG_GEN), arguments,
                                   options);
}

TEST(SnagGen, WritesTheGoldenOutput) {
    ScratchDir scratch;
    // From elsewhere, so that the comments must show the file's name alone.
    const auto run = run_tool(scratch.path(), {(golden_dir / "disk.errors").string(), "-o", ".",
                                               "--cxx", "--pot", "disk.pot"});
    ASSERT_EQ(run.status, 0) << run.standard_error;
    EXPECT_EQ(run.standard_error, "");
    const std::set<std::string> outputs = {"disk_errors.h", "disk_errors.c", "disk_errors.hpp",
                                           "disk.pot"};
    EXPECT_EQ(files_in(scratch.path()), outputs);
    for (const std::string &name : outputs) {
        EXPECT_EQ(contents_of(scratch.path() / name), contents_of(golden_dir / name)) << name;
    }
}

TEST(SnagGen, NamesTheFilesAsAsked) {
    ScratchDir scratch;
    write_file(scratch.path() / "x.errors", "table x\nA \"a\"\n");
    const auto run = run_tool(scratch.path(), {"x.errors", "-n", "tables-1.0"});
    ASSERT_EQ(run.status, 0) << run.standard_error;
    EXPECT_EQ(files_in(scratch.path()),
              (std::set<std::string>{"x.errors", "tables-1.0.h", "tables-1.0.c"}));
    EXPECT_NE(contents_of(scratch.path() / "tables-1.0.c").find("\n#include \"tables-1.0.h\"\n"),
              std::string::npos);
    EXPECT_NE(contents_of(scratch.path() / "tables-1.0.h").find("\n#ifndef TABLES_1_0_H\n"),
              std::string::npos);
}

TEST(SnagGen, ReadsCrLfLinesAsLfLines) {
    ScratchDir scratch;
    write_file(scratch.path() / "lf.errors", "table t\nprefix T_\nA \"a\"  # c\nB \"b\"\n");
    write_file(scratch.path() / "crlf.errors",
               "table t\r\nprefix T_\r\nA \"a\"  # c\r\nB \"b\"\r\n");
    ASSERT_EQ(run_tool(scratch.path(), {"lf.errors", "-n", "lf"}).status, 0);
    const auto run = run_tool(scratch.path(), {"crlf.errors", "-n", "crlf"});
    ASSERT_EQ(run.status, 0) << run.standard_error;
    // Only the first line, naming the file, differs.
    const auto body = [&](const std::string &file) {
        const std::string text = contents_of(scratch.path() / file);
        return text.substr(text.find('\n'));
    };
    EXPECT_EQ(body("crlf.c"), body("lf.c").replace(body("lf.c").find("lf.h"), 4, "crlf.h"));
}

std::string entries(int count) {
    std::string text = "table big\n";
    for (int i = 0; i < count; ++i) {
        text += "E" + std::to_string(i) + " \"entry " + std::to_string(i) + "\"\n";
    }
    return text;
}

TEST(SnagGen, TakesTwoHundredFiftySixEntries) {
    ScratchDir scratch;
    write_file(scratch.path() / "big.errors", entries(256));
    const auto run = run_tool(scratch.path(), {"big.errors"});
    ASSERT_EQ(run.status, 0) << run.standard_error;
    // 'big' is (28 * 64 + 35) * 64 + 33 = 0x1C8E1, times 256.
    EXPECT_NE(contents_of(scratch.path() / "big_errors.h").find("((error_code)0x1C8E1FF)\n"),
              std::string::npos);
    EXPECT_NE(contents_of(scratch.path() / "big_errors.c").find(", 256};\n"), std::string::npos);
}

struct BadInput {
    const char *what;
    std::string contents;
    std::string message; // after "bad.errors:"
};

const BadInput bad_inputs[] = {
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
    {"257 entries", entries(257), "258: more than 256 entries"},
    // The C++ header's names, with --cxx.
    {"same enumerator twice", "table t\nprefix T_\nFULL \"a\"\nfull \"b\"\n",
     "4: identifier 'full' gives the same C++ enumerator 'full' as 'FULL' on line 3"},
    {"enumerator replaced by a macro", "table t\nfull \"a\"\n",
     "2: C++ enumerator 'full' is also the name of a macro; use a prefix or upper-case "
     "identifiers"},
    {"enum name beginning with a digit", "table 9a\nA \"a\"\n",
     "1: table name '9a' begins with a digit, so it cannot begin the C++ enum '9a_errc'"},
};

// Each bad input is reported with its line, fails, and leaves every file as
// it was: nothing new, and an output of an earlier run untouched.
TEST(SnagGen, RejectsBadInput) {
    for (const BadInput &bad : bad_inputs) {
        SCOPED_TRACE(bad.what);
        ScratchDir scratch;
        write_file(scratch.path() / "bad.errors", bad.contents);
        write_file(scratch.path() / "bad_errors.h", "earlier\n");
        const auto run = run_tool(scratch.path(), {"bad.errors", "--cxx", "--pot", "bad.pot"});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.standard_error, "bad.errors:" + bad.message + "\n");
        EXPECT_EQ(files_in(scratch.path()), (std::set<std::string>{"bad.errors", "bad_errors.h"}));
        EXPECT_EQ(contents_of(scratch.path() / "bad_errors.h"), "earlier\n");
    }
}

// A file that cannot be written leaves none written, not even those before it.
TEST(SnagGen, WritesAllOrNothing) {
    ScratchDir scratch;
    write_file(scratch.path() / "x.errors", "table x\nA \"a\"\n");
    const auto run = run_tool(scratch.path(), {"x.errors", "--cxx", "--pot", "missing/x.pot"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.standard_error,
              "snag-gen: cannot write missing/x.pot: No such file or directory\n");
    EXPECT_EQ(files_in(scratch.path()), std::set<std::string>{"x.errors"});
}

TEST(SnagGen, RejectsBadCommandLines) {
    const struct {
        std::vector<std::string> arguments;
        int status;
        std::string first_line;
    } cases[] = {
        {{}, 2, "snag-gen: no description file"},
        {{"a.errors", "b.errors"}, 2, "snag-gen: more than one description file"},
        {{"x.errors", "--c++"}, 2, "snag-gen: unknown option --c++"},
        {{"x.errors", "-o"}, 2, "snag-gen: -o needs a value"},
        {{"x.errors", "-n", "a/b"}, 2, "snag-gen: invalid name 'a/b' for the generated files"},
        {{"my table.errors"},
         2,
         "snag-gen: cannot name the generated files after my table.errors; give a name with -n"},
        {{"missing.errors"}, 1, "snag-gen: cannot read missing.errors: No such file or directory"},
    };
    ScratchDir scratch;
    write_file(scratch.path() / "x.errors", "table x\nA \"a\"\n");
    for (const auto &c : cases) {
        const auto run = run_tool(scratch.path(), c.arguments);
        EXPECT_EQ(run.status, c.status) << c.first_line;
        EXPECT_EQ(run.standard_error.substr(0, run.standard_error.find('\n')), c.first_line);
    }
    EXPECT_EQ(files_in(scratch.path()), std::set<std::string>{"x.errors"});
}

} // namespace

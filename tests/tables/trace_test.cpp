// The registration trace reads its environment once per process, so every
// case runs in a child process of its own (a DISABLED_ test of this binary),
// with a fresh pseudo-terminal as its controlling terminal: whatever the
// library writes to "/dev/tty" shows up there, and nothing should show up
// where it does not belong.
#include "child_process.h"
#include "pseudo_terminal.h"

#include <snag.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr error_code demo = 0x79F9E900; // the table "demo"
constexpr error_code init = 0x8E88EE00; // the table "init"
const char *const demo_texts[] = {"zero", "one", "two"};
const char *const other_texts[] = {"other zero"};

constexpr char added_format[] = "add_error_table: %s (0x%p)\n";
constexpr char removed_format[] = "remove_error_table: %s (0x%p)\n";
constexpr char failed_format[] = "remove_error_table FAILED: %s (0x%p)\n";

// The child learns from this variable where to put what it expects to see.
constexpr char directory_variable[] = "TRACE_TEST_DIRECTORY";

std::string line(const char *format, const char *name, const error_table *record) {
    char text[200];
    std::snprintf(text, sizeof text, format, name, static_cast<const void *>(record));
    return text;
}

std::optional<std::string> contents_of(const fs::path &path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// ---- In the child -------------------------------------------------------

fs::path child_directory() {
    const char *directory = std::getenv(directory_variable);
    return directory != nullptr ? directory : "";
}

void expect_trace(const std::string &text) {
    std::ofstream(child_directory() / "expected", std::ios::binary) << text;
}

// Every kind of line, with the record each line must name; the result is
// what the trace should hold. init_error_table, in the middle, writes nothing.
std::string register_and_remove() {
    const error_table demo_table{demo_texts, demo, 3};
    const error_table demo_lookalike{other_texts, demo, 1};
    const error_table a_table{demo_texts, 256, 3};
    et_list a_node{nullptr, &a_table};

    EXPECT_EQ(add_error_table(&demo_table), 0);
    EXPECT_EQ(add_to_error_table(&a_node), 0);
    EXPECT_EQ(init_error_table(other_texts, init, 1), 0);
    const error_table *const embedded = _et_dynamic_list->table;
    EXPECT_EQ(remove_error_table(&demo_lookalike), 0);
    EXPECT_EQ(remove_error_table(&demo_lookalike), ENOENT);
    EXPECT_EQ(remove_error_table(&a_table), 0);
    // The line names the record passed in, which goes with its node.
    EXPECT_EQ(remove_error_table(embedded), 0);
    EXPECT_EQ(_et_dynamic_list, nullptr);

    return line(added_format, "demo", &demo_table) + line(added_format, "A", &a_table) +
           line(removed_format, "demo", &demo_lookalike) +
           line(failed_format, "demo", &demo_lookalike) + line(removed_format, "A", &a_table) +
           line(removed_format, "init", embedded);
}

TEST(TraceChild, DISABLED_RegistersAndRemoves) {
    expect_trace(register_and_remove());
}

TEST(TraceChild, DISABLED_NotDumpable) {
    ASSERT_EQ(prctl(PR_SET_DUMPABLE, 0), 0);
    const std::string trace = register_and_remove();
    // Dumpable again, so that a leak checker can still inspect the process.
    ASSERT_EQ(prctl(PR_SET_DUMPABLE, 1), 0);
    expect_trace(trace);
}

constexpr uid_t nobody = 65534;

// The setters and getters of one kind of ID, user or group.
struct IdKind {
    int (*set_ids)(id_t real, id_t effective, id_t saved);
    id_t (*real)();
    id_t (*effective)();
};

// Changing an ID makes the process non-dumpable; it is made dumpable again
// so that only the ID check stands between the library and the file.
void trace_with_effective_id_changed(const IdKind &ids) {
    const id_t keep = static_cast<id_t>(-1);
    ASSERT_EQ(ids.set_ids(keep, nobody, keep), 0);
    ASSERT_EQ(prctl(PR_SET_DUMPABLE, 1), 0);
    ASSERT_NE(ids.real(), ids.effective());
    const std::string trace = register_and_remove();
    ASSERT_EQ(ids.set_ids(keep, ids.real(), keep), 0);
    ASSERT_EQ(prctl(PR_SET_DUMPABLE, 1), 0);
    expect_trace(trace);
}

TEST(TraceChild, DISABLED_GroupIdsDiffer) {
    trace_with_effective_id_changed({setresgid, getgid, getegid});
}

TEST(TraceChild, DISABLED_UserIdsDiffer) {
    trace_with_effective_id_changed({setresuid, getuid, geteuid});
}

// The first use is a removal; then the environment says the opposite of what
// it said at first, and names another file.
TEST(TraceChild, DISABLED_ChangesTheEnvironmentAfterFirstUse) {
    const error_table table{demo_texts, demo, 3};
    EXPECT_EQ(remove_error_table(&table), ENOENT);
    const char *flags = std::getenv("SNAG_DEBUG");
    const bool was_on = flags != nullptr && std::strcmp(flags, "1") == 0;
    ASSERT_EQ(setenv("SNAG_DEBUG", was_on ? "0" : "1", 1), 0);
    ASSERT_EQ(setenv("SNAG_DEBUG_FILE", (child_directory() / "later").c_str(), 1), 0);
    EXPECT_EQ(add_error_table(&table), 0);
    EXPECT_EQ(remove_error_table(&table), 0);
    expect_trace(line(failed_format, "demo", &table) + line(added_format, "demo", &table) +
                 line(removed_format, "demo", &table));
}

// init_error_table is the first call and must not read the environment yet.
TEST(TraceChild, DISABLED_InitErrorTableFirst) {
    const error_table lookalike{demo_texts, demo, 3};
    EXPECT_EQ(init_error_table(other_texts, demo, 1), 0);
    ASSERT_EQ(setenv("SNAG_DEBUG", "1", 1), 0);
    ASSERT_EQ(setenv("SNAG_DEBUG_FILE", (child_directory() / "later").c_str(), 1), 0);
    EXPECT_EQ(remove_error_table(&lookalike), 0);
    expect_trace(line(removed_format, "demo", &lookalike));
}

// ---- In the parent ------------------------------------------------------

struct Seen {
    int status = -1;
    std::string standard_error;
    std::string terminal; // with the terminal's "\r\n" read as "\n"
    std::optional<std::string> trace_file;
    std::optional<std::string> later_file;
    std::string expected;
};

enum class Terminal { controlling, none };

class Trace : public ::testing::Test {
  protected:
    Trace() {
        std::string pattern = (fs::temp_directory_path() / "snag-trace-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            directory_ = pattern;
        }
    }
    ~Trace() override {
        std::error_code ignored;
        fs::remove_all(directory_, ignored);
    }
    void SetUp() override { ASSERT_FALSE(directory_.empty()) << std::strerror(errno); }

    std::string trace_path() const { return (directory_ / "trace").string(); }
    std::string file_setting() const { return "SNAG_DEBUG_FILE=" + trace_path(); }

    // Runs child with the trace variables unset but for `environment`, and
    // leaves the directory empty again.
    Seen run(const std::string &child, const std::vector<std::string> &environment,
             Terminal terminal = Terminal::controlling) {
        std::vector<std::string> variables{"SNAG_DEBUG", "SNAG_DEBUG_FILE",
                                           std::string(directory_variable) + "=" +
                                               directory_.string()};
        variables.insert(variables.end(), environment.begin(), environment.end());

        snag_test::PseudoTerminal tty;
        EXPECT_TRUE(tty.usable());
        snag_test::ChildOptions options{variables, [&] {
                                            if (terminal == Terminal::controlling) {
                                                tty.become_controlling_terminal();
                                            } else {
                                                setsid();
                                            }
                                        }};
        Seen seen;
        const snag_test::ChildRun ran =
            snag_test::run_test("TraceChild.DISABLED_" + child, options);
        seen.status = ran.status;
        seen.standard_error = ran.standard_error;
        if (terminal == Terminal::controlling) {
            seen.terminal = tty.read_until_hangup();
            std::erase(seen.terminal, '\r');
        }
        seen.trace_file = contents_of(directory_ / "trace");
        seen.later_file = contents_of(directory_ / "later");
        seen.expected = contents_of(directory_ / "expected").value_or("(the child wrote nothing)");
        for (const char *name : {"trace", "later", "expected"}) {
            fs::remove(directory_ / name);
        }
        return seen;
    }

    fs::path directory_;
};

// Lines in the trace file only; the terminal, stderr and "later" stay quiet.
void expect_lines_in_file(const Seen &seen, const std::string &setting) {
    EXPECT_EQ(seen.status, 0) << setting;
    EXPECT_EQ(seen.trace_file, seen.expected) << setting;
    EXPECT_EQ(seen.terminal, "") << setting;
    EXPECT_EQ(seen.standard_error, "") << setting;
    EXPECT_EQ(seen.later_file, std::nullopt) << setting;
}

void expect_lines_on_terminal(const Seen &seen, const std::string &setting) {
    EXPECT_EQ(seen.status, 0) << setting;
    EXPECT_EQ(seen.terminal, seen.expected) << setting;
    EXPECT_EQ(seen.trace_file, std::nullopt) << setting;
    EXPECT_EQ(seen.standard_error, "") << setting;
}

void expect_silence(const Seen &seen, const std::string &setting) {
    EXPECT_EQ(seen.status, 0) << setting;
    EXPECT_EQ(seen.trace_file, std::nullopt) << setting;
    EXPECT_EQ(seen.later_file, std::nullopt) << setting;
    EXPECT_EQ(seen.terminal, "") << setting;
    EXPECT_EQ(seen.standard_error, "") << setting;
}

TEST_F(Trace, NumbersWithTheTraceBitTurnItOn) {
    for (const char *value : {"1", "0x1", "01", "4294967297", "0x8001"}) {
        const std::string setting = std::string("SNAG_DEBUG=") + value;
        expect_lines_in_file(run("RegistersAndRemoves", {setting, file_setting()}), setting);
    }
}

TEST_F(Trace, OtherValuesOpenNothing) {
    // "SNAG_DEBUG" alone removes the variable.
    for (const char *setting : {"SNAG_DEBUG", "SNAG_DEBUG=", "SNAG_DEBUG=0", "SNAG_DEBUG=1x",
                                "SNAG_DEBUG=one", "SNAG_DEBUG=1 ", "SNAG_DEBUG=4294967296",
                                "SNAG_DEBUG=18446744073709551616", "SNAG_DEBUG=0x8000"}) {
        expect_silence(run("RegistersAndRemoves", {setting, file_setting()}), setting);
    }
}

TEST_F(Trace, OtherBitsOpenTheFileButWriteNothing) {
    for (const char *setting : {"SNAG_DEBUG=2", "SNAG_DEBUG=0x80000000"}) {
        const Seen seen = run("RegistersAndRemoves", {setting, file_setting()});
        EXPECT_EQ(seen.status, 0) << setting;
        EXPECT_EQ(seen.trace_file, "") << setting;
        EXPECT_EQ(seen.terminal, "") << setting;
        EXPECT_EQ(seen.standard_error, "") << setting;
    }
}

TEST_F(Trace, AppendsToAnExistingFile) {
    std::ofstream(trace_path()) << "earlier\n";
    const Seen seen = run("RegistersAndRemoves", {"SNAG_DEBUG=1", file_setting()});
    EXPECT_EQ(seen.status, 0);
    EXPECT_EQ(seen.trace_file, "earlier\n" + seen.expected);
}

TEST_F(Trace, FallsBackToTheTerminal) {
    const std::string unopenable = "SNAG_DEBUG_FILE=" + (directory_ / "missing" / "trace").string();
    for (const std::string &setting :
         {std::string("SNAG_DEBUG_FILE"), std::string("SNAG_DEBUG_FILE="), unopenable}) {
        expect_lines_on_terminal(run("RegistersAndRemoves", {"SNAG_DEBUG=1", setting}), setting);
    }
}

TEST_F(Trace, WithNeitherFileNorTerminalTracingIsOff) {
    const std::string unopenable = "SNAG_DEBUG_FILE=" + (directory_ / "missing" / "trace").string();
    const Seen seen = run("RegistersAndRemoves", {"SNAG_DEBUG=1", unopenable}, Terminal::none);
    EXPECT_EQ(seen.status, 0);
    EXPECT_EQ(seen.standard_error, "");
}

TEST_F(Trace, NonDumpableProcessIgnoresTheFile) {
    expect_lines_on_terminal(run("NotDumpable", {"SNAG_DEBUG=1", file_setting()}), "not dumpable");
}

TEST_F(Trace, DifferingRealAndEffectiveIdsIgnoreTheFile) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "changing IDs needs root";
    }
    // Open to the child's other user, so that only the ID check keeps it out.
    fs::permissions(directory_, fs::perms::all);
    for (const char *child : {"GroupIdsDiffer", "UserIdsDiffer"}) {
        expect_lines_on_terminal(run(child, {"SNAG_DEBUG=1", file_setting()}), child);
    }
}

TEST_F(Trace, ReadsTheEnvironmentOnce) {
    expect_lines_in_file(
        run("ChangesTheEnvironmentAfterFirstUse", {"SNAG_DEBUG=1", file_setting()}), "on at first");
    expect_silence(run("ChangesTheEnvironmentAfterFirstUse", {file_setting()}), "off at first");
}

TEST_F(Trace, InitErrorTableDoesNotReadTheEnvironment) {
    const Seen seen = run("InitErrorTableFirst", {});
    EXPECT_EQ(seen.status, 0);
    EXPECT_EQ(seen.later_file, seen.expected);
    EXPECT_EQ(seen.terminal, "");
}

} // namespace

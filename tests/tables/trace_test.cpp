// SPDX-License-Identifier: MIT
// The registration trace reads its environment once per process, so every
// case runs in a child process of its own (a DISABLED_ test of this binary),
// with a fresh pseudo-terminal as its controlling terminal: whatever the
// library writes to "/dev/tty" shows up there, and nothing should show up
// where it does not belong.
#include "child_process.h"
#include "codes.h"
#include "demo_table.h"
#include "lines.h"
#include "pseudo_terminal.h"
#include "read_all.h"
#include "scratch_dir.h"

#include <snag.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

using snag_test::demo;
constexpr error_code init = snag_internal::base_of_name("init");
using snag_test::demo_texts;
const char *const single_texts[] = {"other zero"};

constexpr char added_format[] = "add_error_table: %s (0x%p)\n";
constexpr char removed_format[] = "remove_error_table: %s (0x%p)\n";
constexpr char failed_format[] = "remove_error_table FAILED: %s (0x%p)\n";

// The child learns from this variable where to put what it expects to see.
constexpr char directory_variable[] = "TRACE_TEST_DIRECTORY";
// How DISABLED_RegistersThenEndsAbruptly ends: "abort" or "_exit".
constexpr char ending_variable[] = "TRACE_TEST_ENDING";

// A child that the trace holds up is killed by SIGALRM after this long.
constexpr unsigned watchdog_seconds = 60;

std::string line(const char *format, const char *name, const error_table *record) {
    char text[200];
    std::snprintf(text, sizeof text, format, name, static_cast<const void *>(record));
    return text;
}

// The file's contents, or nothing when there is no such file: a trace file
// that was opened but not written to is there, and empty.
std::optional<std::string> file_if_any(const fs::path &path) {
    if (!fs::exists(path)) {
        return std::nullopt;
    }
    return snag_test::contents_of(path);
}

// ---- In the child -------------------------------------------------------

fs::path child_directory() {
    const char *directory = std::getenv(directory_variable);
    return directory != nullptr ? directory : "";
}

void expect_trace(const std::string &text) {
    snag_test::write_file(child_directory() / "expected", text);
}

// Every kind of line, with the record each line must name; the result is
// what the trace should hold. init_error_table, in the middle, writes nothing.
std::string register_and_remove() {
    const error_table demo_table{demo_texts, demo, 3};
    const error_table demo_lookalike{single_texts, demo, 1};
    const error_table a_table{demo_texts, 256, 3};
    et_list a_node{nullptr, &a_table};

    EXPECT_EQ(add_error_table(&demo_table), 0);
    EXPECT_EQ(add_to_error_table(&a_node), 0);
    EXPECT_EQ(init_error_table(single_texts, init, 1), 0);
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
struct id_kind {
    int (*set_ids)(id_t real, id_t effective, id_t saved);
    id_t (*real)();
    id_t (*effective)();
};

// Changing an ID makes the process non-dumpable; it is made dumpable again
// so that only the ID check stands between the library and the file.
void trace_with_effective_id_changed(const id_kind &ids) {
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
    EXPECT_EQ(init_error_table(single_texts, demo, 1), 0);
    ASSERT_EQ(setenv("SNAG_DEBUG", "1", 1), 0);
    ASSERT_EQ(setenv("SNAG_DEBUG_FILE", (child_directory() / "later").c_str(), 1), 0);
    EXPECT_EQ(remove_error_table(&lookalike), 0);
    expect_trace(line(removed_format, "demo", &lookalike));
}

// Far more lines than a pipe holds.
TEST(TraceChild, DISABLED_FillsAPipe) {
    const error_table table{demo_texts, demo, 3};
    for (int round = 0; round < 3000; ++round) {
        ASSERT_EQ(add_error_table(&table), 0);
        ASSERT_EQ(remove_error_table(&table), 0);
    }
    // Any of these lines, each whole, in any number.
    expect_trace(line(added_format, "demo", &table) + line(removed_format, "demo", &table));
}

// Nothing runs after the registration that could flush a buffer.
TEST(TraceChild, DISABLED_RegistersThenEndsAbruptly) {
    const error_table table{demo_texts, demo, 3};
    ASSERT_EQ(add_error_table(&table), 0);
    expect_trace(line(added_format, "demo", &table));
    const char *ending = std::getenv(ending_variable);
    if (ending != nullptr && std::strcmp(ending, "abort") == 0) {
        const rlimit no_core{0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        std::abort();
    }
    _exit(0);
}

// Children that inherit the trace and end normally add no lines of theirs.
TEST(TraceChild, DISABLED_ForksAfterRegistering) {
    const error_table table{demo_texts, demo, 3};
    ASSERT_EQ(add_error_table(&table), 0);
    for (int child = 0; child < 3; ++child) {
        const pid_t pid = fork();
        if (pid == 0) {
            std::exit(0);
        }
        ASSERT_GT(pid, 0);
        int status = -1;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_EQ(status, 0);
    }
    expect_trace(line(added_format, "demo", &table));
}

// Several processes, each with the trace file open on its own, append to it
// at the same time.
TEST(TraceChild, DISABLED_SeveralProcessesAppend) {
    constexpr int writers = 4;
    constexpr int rounds = 300;
    const error_table table{demo_texts, demo, 3};
    std::vector<pid_t> children;
    for (int writer = 0; writer < writers; ++writer) {
        const pid_t pid = fork();
        if (pid == 0) {
            int failures = 0;
            for (int round = 0; round < rounds; ++round) {
                failures += add_error_table(&table) != 0;
                failures += remove_error_table(&table) != 0;
            }
            std::exit(failures == 0 ? 0 : 1);
        }
        ASSERT_GT(pid, 0);
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = -1;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_EQ(status, 0);
    }
    std::string all;
    for (int round = 0; round < writers * rounds; ++round) {
        all += line(added_format, "demo", &table) + line(removed_format, "demo", &table);
    }
    expect_trace(all);
}

// The trace file's descriptor is not handed on to programs the process runs.
TEST(TraceChild, DISABLED_ChecksTheDescriptor) {
    expect_trace(register_and_remove());
    const fs::path trace = child_directory() / "trace";
    int descriptors = 0;
    for (const fs::directory_entry &entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ignored;
        if (!fs::equivalent(fs::read_symlink(entry.path(), ignored), trace, ignored)) {
            continue;
        }
        ++descriptors;
        const int fd = std::stoi(entry.path().filename().string());
        EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
        EXPECT_NE(fcntl(fd, F_GETFL) & O_APPEND, 0);
    }
    EXPECT_EQ(descriptors, 1);
}

// A report between two trace lines, all on stderr.
TEST(TraceChild, DISABLED_ReportsBetweenRegistrations) {
    const error_table table{demo_texts, demo, 3};
    ASSERT_EQ(add_error_table(&table), 0);
    snag("trace test", 0, "between");
    ASSERT_EQ(remove_error_table(&table), 0);
    expect_trace(line(added_format, "demo", &table) + "trace test: between\n" +
                 line(removed_format, "demo", &table));
}

// ---- In the parent ------------------------------------------------------

struct child_observation {
    int status = -1;
    std::string standard_error;
    std::string terminal; // with the terminal's "\r\n" read as "\n"
    std::optional<std::string> trace_file;
    std::optional<std::string> later_file;
    std::string expected;
};

enum class terminal_kind { controlling, none };

class Trace : public ::testing::Test {
  protected:
    std::string trace_path() const { return (directory_ / "trace").string(); }
    std::string file_setting() const { return "SNAG_DEBUG_FILE=" + trace_path(); }

    // Runs child with the trace variables unset but for `environment`, and
    // leaves the directory empty again.
    child_observation run(const std::string &child, const std::vector<std::string> &environment,
                          terminal_kind terminal = terminal_kind::controlling) {
        std::vector<std::string> variables{"SNAG_DEBUG", "SNAG_DEBUG_FILE",
                                           std::string(directory_variable) + "=" +
                                               directory_.string()};
        variables.insert(variables.end(), environment.begin(), environment.end());

        snag_test::pseudo_terminal tty;
        EXPECT_TRUE(tty.usable());
        snag_test::child_options options{variables, [&] {
                                             alarm(watchdog_seconds);
                                             if (terminal == terminal_kind::controlling) {
                                                 tty.become_controlling_terminal();
                                             } else {
                                                 setsid();
                                             }
                                         }};
        child_observation seen;
        const snag_test::child_run ran =
            snag_test::run_test("TraceChild.DISABLED_" + child, options);
        seen.status = ran.status;
        seen.standard_error = ran.standard_error;
        if (terminal == terminal_kind::controlling) {
            seen.terminal = tty.read_until_hangup();
            std::erase(seen.terminal, '\r');
        }
        seen.trace_file = file_if_any(directory_ / "trace");
        seen.later_file = file_if_any(directory_ / "later");
        seen.expected = file_if_any(directory_ / "expected").value_or("(the child wrote nothing)");
        for (const char *name : {"trace", "later", "expected"}) {
            fs::remove(directory_ / name);
        }
        return seen;
    }

    snag_test::scratch_dir scratch_;
    const fs::path &directory_ = scratch_.path();
};

// Where a run's trace lines must land. Wherever that is, the others stay
// quiet: no trace file, nothing on the terminal, in "later" or on stderr.
enum class landing { in_file, on_terminal, nowhere };

void expect_lines(landing where, const child_observation &seen, const std::string &setting) {
    const std::optional<std::string> in_file =
        where == landing::in_file ? std::optional(seen.expected) : std::nullopt;
    EXPECT_EQ(seen.status, 0) << setting;
    EXPECT_EQ(seen.trace_file, in_file) << setting;
    EXPECT_EQ(seen.terminal, where == landing::on_terminal ? seen.expected : "") << setting;
    EXPECT_EQ(seen.later_file, std::nullopt) << setting;
    EXPECT_EQ(seen.standard_error, "") << setting;
}

std::vector<std::string> sorted_lines(const std::string &text) {
    std::vector<std::string> lines = snag_test::whole_lines_of(text);
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Leading blanks and a minus sign are read as strtoul reads them: "-1" is
// every bit.
TEST_F(Trace, NumbersWithTheTraceBitTurnItOn) {
    for (const char *value : {"1", "0x1", "01", "4294967297", "0x8001", " 1", "\t0x1", "-1"}) {
        const std::string setting = std::string("SNAG_DEBUG=") + value;
        expect_lines(landing::in_file, run("RegistersAndRemoves", {setting, file_setting()}),
                     setting);
    }
}

TEST_F(Trace, OtherValuesOpenNothing) {
    // "SNAG_DEBUG" alone removes the variable.
    for (const char *setting : {"SNAG_DEBUG", "SNAG_DEBUG=", "SNAG_DEBUG=0", "SNAG_DEBUG=1x",
                                "SNAG_DEBUG=one", "SNAG_DEBUG=1 ", "SNAG_DEBUG=4294967296",
                                "SNAG_DEBUG=18446744073709551616", "SNAG_DEBUG=0x8000"}) {
        expect_lines(landing::nowhere, run("RegistersAndRemoves", {setting, file_setting()}),
                     setting);
    }
}

TEST_F(Trace, OtherBitsOpenTheFileButWriteNothing) {
    for (const char *setting : {"SNAG_DEBUG=2", "SNAG_DEBUG=0x80000000"}) {
        const child_observation seen = run("RegistersAndRemoves", {setting, file_setting()});
        EXPECT_EQ(seen.status, 0) << setting;
        EXPECT_EQ(seen.trace_file, "") << setting;
        EXPECT_EQ(seen.terminal, "") << setting;
        EXPECT_EQ(seen.standard_error, "") << setting;
    }
}

TEST_F(Trace, AppendsToAnExistingFile) {
    snag_test::write_file(trace_path(), "earlier\n");
    const child_observation seen = run("RegistersAndRemoves", {"SNAG_DEBUG=1", file_setting()});
    EXPECT_EQ(seen.status, 0);
    EXPECT_EQ(seen.trace_file, "earlier\n" + seen.expected);
}

TEST_F(Trace, FallsBackToTheTerminal) {
    const std::string unopenable = "SNAG_DEBUG_FILE=" + (directory_ / "missing" / "trace").string();
    for (const std::string &setting :
         {std::string("SNAG_DEBUG_FILE"), std::string("SNAG_DEBUG_FILE="), unopenable}) {
        expect_lines(landing::on_terminal, run("RegistersAndRemoves", {"SNAG_DEBUG=1", setting}),
                     setting);
    }
}

TEST_F(Trace, WithNeitherFileNorTerminalTracingIsOff) {
    const std::string unopenable = "SNAG_DEBUG_FILE=" + (directory_ / "missing" / "trace").string();
    const child_observation seen =
        run("RegistersAndRemoves", {"SNAG_DEBUG=1", unopenable}, terminal_kind::none);
    EXPECT_EQ(seen.status, 0);
    EXPECT_EQ(seen.standard_error, "");
}

TEST_F(Trace, NonDumpableProcessIgnoresTheFile) {
    expect_lines(landing::on_terminal, run("NotDumpable", {"SNAG_DEBUG=1", file_setting()}),
                 "not dumpable");
}

TEST_F(Trace, DifferingRealAndEffectiveIdsIgnoreTheFile) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "changing IDs needs root";
    }
    // Open to the child's other user, so that only the ID check keeps it out.
    fs::permissions(directory_, fs::perms::all);
    for (const char *child : {"GroupIdsDiffer", "UserIdsDiffer"}) {
        expect_lines(landing::on_terminal, run(child, {"SNAG_DEBUG=1", file_setting()}), child);
    }
}

TEST_F(Trace, ReadsTheEnvironmentOnce) {
    expect_lines(landing::in_file,
                 run("ChangesTheEnvironmentAfterFirstUse", {"SNAG_DEBUG=1", file_setting()}),
                 "on at first");
    expect_lines(landing::nowhere, run("ChangesTheEnvironmentAfterFirstUse", {file_setting()}),
                 "off at first");
}

TEST_F(Trace, InitErrorTableDoesNotReadTheEnvironment) {
    const child_observation seen = run("InitErrorTableFirst", {});
    EXPECT_EQ(seen.status, 0);
    EXPECT_EQ(seen.later_file, seen.expected);
    EXPECT_EQ(seen.terminal, "");
}

// Opening a FIFO for writing waits for a reader; the trace does not wait.
TEST_F(Trace, AFifoWithoutReaderFallsBackToTheTerminal) {
    const fs::path fifo = directory_ / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
    expect_lines(landing::on_terminal,
                 run("RegistersAndRemoves", {"SNAG_DEBUG=1", "SNAG_DEBUG_FILE=" + fifo.string()}),
                 "fifo");
}

// A reader that never reads: the pipe fills up, and later lines are lost
// rather than waited for; what arrived are whole lines.
TEST_F(Trace, AFullPipeLosesLinesAndHoldsNothingUp) {
    const fs::path fifo = directory_ / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0) << std::strerror(errno);
    const child_observation seen =
        run("FillsAPipe", {"SNAG_DEBUG=1", "SNAG_DEBUG_FILE=" + fifo.string()});
    const std::string arrived = snag_test::read_all(reader);
    close(reader);
    EXPECT_EQ(seen.status, 0);
    EXPECT_EQ(seen.terminal, "");
    ASSERT_FALSE(arrived.empty());
    EXPECT_EQ(arrived.back(), '\n');
    const std::vector<std::string> either = sorted_lines(seen.expected);
    ASSERT_EQ(either.size(), 2u);
    for (const std::string &each : sorted_lines(arrived)) {
        ASSERT_TRUE(each == either[0] || each == either[1]) << "\"" << each << "\"";
    }
}

TEST_F(Trace, EachLineIsWrittenAtOnce) {
    const struct {
        const char *ending;
        int status;
    } endings[] = {{"_exit", 0}, {"abort", 128 + SIGABRT}};
    for (const auto &each : endings) {
        const child_observation seen =
            run("RegistersThenEndsAbruptly",
                {"SNAG_DEBUG=1", file_setting(), std::string(ending_variable) + "=" + each.ending});
        EXPECT_EQ(seen.status, each.status) << each.ending;
        EXPECT_EQ(seen.trace_file, seen.expected) << each.ending;
    }
}

TEST_F(Trace, ForkedChildrenDoNotRepeatLines) {
    expect_lines(landing::in_file, run("ForksAfterRegistering", {"SNAG_DEBUG=1", file_setting()}),
                 "fork");
}

TEST_F(Trace, LinesOfSeveralProcessesStayWhole) {
    const child_observation seen = run("SeveralProcessesAppend", {"SNAG_DEBUG=1", file_setting()});
    EXPECT_EQ(seen.status, 0);
    ASSERT_TRUE(seen.trace_file.has_value());
    EXPECT_TRUE(sorted_lines(*seen.trace_file) == sorted_lines(seen.expected));
}

TEST_F(Trace, TheFileIsClosedOnExecAndAppendedTo) {
    expect_lines(landing::in_file, run("ChecksTheDescriptor", {"SNAG_DEBUG=1", file_setting()}),
                 "descriptor");
}

TEST_F(Trace, LinesComeOutInOrderWithReports) {
    const child_observation seen =
        run("ReportsBetweenRegistrations", {"SNAG_DEBUG=1", "SNAG_DEBUG_FILE=/dev/stderr"});
    EXPECT_EQ(seen.status, 0);
    EXPECT_EQ(seen.standard_error, seen.expected);
    EXPECT_EQ(seen.terminal, "");
}

} // namespace

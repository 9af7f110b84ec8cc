// SPDX-License-Identifier: MIT
// The report scenarios and the child-process plumbing of scenarios.h.
#include "scenarios.h"

#include "demo_table.h"
#include "failing_malloc.h"

#include <snag.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <unistd.h>

namespace report_test {

namespace {

constexpr char scenario_variable[] = "SNAG_TEST_SCENARIO";
// Must match the suite and test name of the TEST at the end of the file. The DISABLED_ prefix
// makes GoogleTest skip it in an ordinary run, where no scenario is named.
constexpr char scenario_test[] = "ReportScenario.DISABLED_Run";

// The line the default reporter writes for these pieces, on a file or pipe.
std::string line(const char *origin, const char *message, const std::string &detail) {
    // A null origin drops its separator, but an empty one keeps it: "" with "Disk full" and "x"
    // gives ": Disk full x". The blank after the message stays even when no detail follows, so a
    // code alone gives "Disk full " and the newline.
    std::string text;
    if (origin != nullptr) {
        text += origin;
        text += ": ";
    }
    if (message != nullptr) {
        text += message;
        text += ' ';
    }
    return text + detail + '\n';
}

// Built on the first call and kept, so later calls allocate nothing. Being local to the function,
// it is also ready for the strings below that are initialized before main.
const std::string &long_detail() {
    static const std::string text(over_long, 'd');
    return text;
}
const std::string &long_origin() {
    static const std::string text(over_long / 2, 'o');
    return text;
}

// The number and the name after the 10000 letters make a detail of 10017 bytes, so a line cut at
// the end of the long argument would differ from the expected one.
void over_long_detail() {
    snag("copy", disk_full, "%s at %d of %s", long_detail().c_str(), 42, "out.dat");
}
const std::string over_long_detail_line =
    line("copy", disk_full_text, long_detail() + " at 42 of out.dat");

// Far more than any buffer of a stream or a pipe.
const std::string &huge_detail() {
    static const std::string text(100 * 1024, 'h');
    return text;
}

// A program may give stderr a buffer of its own; the reporter's line must
// still be one write, after what the program left in the buffer.
template <int mode>
void buffered_stderr() {
    // Static because the stream goes on using the buffer after this function returns, up to the
    // flush at exit.
    static char buffer[512];
    std::setvbuf(stderr, buffer, mode, sizeof buffer);
    // Under _IOFBF these seven bytes are still in the buffer when the report comes, so the
    // reporter has to get them out first. Under _IOLBF the newline has already sent them. The
    // expected output is the same for both.
    std::fputs("before\n", stderr);
    snag("copy", disk_full, "while writing %s", "out.dat");
    over_long_detail();
}

// The line comes to 20004 bytes: 5000 of origin, 2 of separator, 5000 of message, a blank, 10000
// of detail and the newline.
void every_piece_over_long() {
    snag(long_origin().c_str(), long_message, "%s", long_detail().c_str());
}

// Lines of every length from 4080 to 4112 bytes, where a stack buffer of a
// few KiB is likely to end, with each piece in turn reaching across.
template <typename Report>
void near_buffer_size(Report report) {
    constexpr std::size_t separator = 2, line_end = 1;
    // The array's size counts the closing null, which is taken off, and the blank after the
    // message is added: 10 - 1 + 1 = 10 for "Disk full".
    constexpr std::size_t message_and_blank = sizeof disk_full_text - 1 + 1;
    constexpr std::size_t copy = 4;
    for (std::size_t length = 4080; length <= 4112; ++length) {
        // For a length of 4080 the origin here has 4077 letters. With the message it has 4067 in
        // the next call, and in the last one the detail has 4063, so all three lines are 4080
        // bytes long with the newline.
        report(std::string(length - separator - line_end, 'o'), 0, "");
        report(std::string(length - separator - message_and_blank - line_end, 'o'), disk_full, "");
        report(std::string("copy"), disk_full,
               std::string(length - copy - separator - message_and_blank - line_end, 'd'));
    }
}

// Sends the reports from the same walk that near_buffer_size_lines uses to build the expected
// text, so the two agree in number and order of lines. An empty detail is sent as a null format.
void report_near_buffer_size() {
    near_buffer_size([](const std::string &origin, error_code code, const std::string &detail) {
        if (detail.empty()) {
            snag(origin.c_str(), code, nullptr);
        } else {
            snag(origin.c_str(), code, "%s", detail.c_str());
        }
    });
}

std::string near_buffer_size_lines() {
    std::string text;
    near_buffer_size([&](const std::string &origin, error_code code, const std::string &detail) {
        text += line(origin.c_str(), code != 0 ? disk_full_text : nullptr, detail);
    });
    return text;
}

// A va_list can be made only inside a variadic function, so a scenario needs this step between
// itself and snag_va.
void report_through_snag_va(const char *origin, error_code code, const char *format, ...) {
    va_list args;
    va_start(args, format);
    snag_va(origin, code, format, args);
    va_end(args);
}

// After a report, snag_hook must hold what reset_snag_hook installs.
void expect_default_reporter_installed() {
    // The variable is read before the reset overwrites it. Reading it afterwards would compare the
    // default reporter with itself.
    const reporter_proc installed = snag_hook;
    reset_snag_hook();
    EXPECT_EQ(installed, snag_hook);
}

const std::string example_line = line("copy", disk_full_text, "while writing out.dat");

// Each entry gives a name, the report that the child makes, the bytes expected on its standard
// error, and whether each line must arrive as one write. That last flag is false for "no
// allocation" alone, whose over-long line may go out in pieces.
std::vector<report_scenario> make_scenarios() {
    return {
        {"origin code detail", [] { snag("copy", disk_full, "while writing %s", "out.dat"); },
         example_line, true},
        {"origin and detail", [] { snag("copy", 0, "done"); }, "copy: done\n", true},
        {"code alone", [] { snag(nullptr, disk_full, nullptr); }, "Disk full \n", true},
        {"nothing", [] { snag(nullptr, 0, nullptr); }, "\n", true},
        {"empty origin",
         [] {
             snag("", disk_full, "x");
             snag("", 0, nullptr);
         },
         ": Disk full x\n: \n", true},
        {"code beyond the table",
         [] { snag("copy", beyond_the_table, "while writing %s", "out.dat"); },
         "copy: Unknown code demo 7 while writing out.dat\n", true},
        {"system code", [] { snag("copy", ENOSPC, "while writing %s", "out.dat"); },
         line("copy", std::strerror(ENOSPC), "while writing out.dat"), true},
        {"many arguments",
         [] {
             snag("copy", 0, "%d|%5.2f|%c|%-4s|%x|%%|%lld", -7, 3.14159, 'z', "ab", 255u,
                  1LL << 40);
         },
         "copy: -7| 3.14|z|ab  |ff|%|1099511627776\n", true},
        {"over-long detail", over_long_detail, over_long_detail_line, true},
        {"every piece over-long", every_piece_over_long,
         line(long_origin().c_str(), long_message_text().c_str(), long_detail()), true},
        {"near the buffer size", report_near_buffer_size, near_buffer_size_lines(), true},
        {"100 KB detail", [] { snag("copy", disk_full, "%s", huge_detail().c_str()); },
         line("copy", disk_full_text, huge_detail()), true},
        {"fully buffered stderr", buffered_stderr<_IOFBF>,
         "before\n" + example_line + over_long_detail_line, true},
        {"line-buffered stderr", buffered_stderr<_IOLBF>,
         "before\n" + example_line + over_long_detail_line, true},
        {"no allocation",
         [] {
             long_detail(); // made while memory is still there
             // Lives until the lambda returns, so both reports run under it: the short one, then
             // the over-long one.
             snag_test::failing_allocations no_memory;
             snag("copy", disk_full, "while writing %s", "out.dat");
             over_long_detail();
         },
         example_line + over_long_detail_line, false},
        {"null hook, then snag",
         [] {
             snag_hook = nullptr;
             snag("copy", disk_full, "while writing %s", "out.dat");
             expect_default_reporter_installed();
         },
         example_line, true},
        {"null hook, then snag_va",
         [] {
             snag_hook = nullptr;
             report_through_snag_va("copy", disk_full, "while writing %s", "out.dat");
             expect_default_reporter_installed();
         },
         example_line, true},
        {"hook at load",
         [] {
             // Taken before the scenario touches the hook, and compared only after the report and
             // the reset, so it also shows that the hook found at the start is the default
             // reporter.
             const reporter_proc at_load = snag_hook;
             snag("copy", disk_full, "while writing %s", "out.dat");
             reset_snag_hook();
             EXPECT_EQ(at_load, snag_hook);
         },
         example_line, true},
        {"short and over-long",
         [] {
             snag("copy", disk_full, "while writing %s", "out.dat");
             over_long_detail();
         },
         example_line + over_long_detail_line, true},
    };
}

} // namespace

// Built on first use from strings such as example_line, which are initialized before main. Calling
// this from another file's static initializer could copy them before they exist.
const std::vector<report_scenario> &scenarios() {
    static const std::vector<report_scenario> all = make_scenarios();
    return all;
}

const report_scenario &scenario(const std::string &name) {
    const auto &all = scenarios();
    const auto found = std::find_if(all.begin(), all.end(),
                                    [&](const report_scenario &s) { return s.name == name; });
    if (found == all.end()) {
        // There is no entry to return a reference to, so a misspelled name ends the whole process,
        // whether in the parent or in the child.
        std::fprintf(stderr, "no scenario \"%s\"\n", name.c_str());
        std::abort();
    }
    return *found;
}

snag_test::child_run run_scenario(const std::string &name, const std::function<void()> &redirect) {
    return snag_test::run_test(scenario_test,
                               {{std::string(scenario_variable) + "=" + name}, redirect});
}

// Returns without waiting. The caller keeps its own copy of the descriptor and must close it, or a
// reader at the other end would never see the end of the output; it must also wait for the child.
pid_t spawn_scenario(const std::string &name, int fd) {
    return snag_test::spawn_test(scenario_test, {{std::string(scenario_variable) + "=" + name},
                                                 [fd] { dup2(fd, STDERR_FILENO); }});
}

void expect_same_bytes(const std::string &actual, const std::string &expected) {
    if (actual == expected) {
        return;
    }
    // Stops at the end of the shorter text, so when one is a prefix of the other the position is
    // the shorter one's length.
    const auto where =
        std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
    const std::size_t at = static_cast<std::size_t>(where.first - actual.begin());
    // Starts the excerpt up to 40 bytes early: a difference at byte 100 shows bytes 60 to 139. The
    // test for less than 40 keeps the unsigned subtraction from wrapping. The start never lies
    // past the end of either text, which substr requires.
    const std::size_t from = at < 40 ? 0 : at - 40;
    ADD_FAILURE() << actual.size() << " bytes instead of " << expected.size()
                  << ", first difference at byte " << at << "\n  actual:   \""
                  << actual.substr(from, 80) << "\"\n  expected: \"" << expected.substr(from, 80)
                  << "\"";
}

// The child's side: the scenario named in the environment.
TEST(ReportScenario, DISABLED_Run) {
    const char *name = std::getenv(scenario_variable);
    ASSERT_NE(name, nullptr);
    const report_scenario &chosen = scenario(name);
    // Linked before errno is set, so that nothing but the report itself runs between setting errno
    // and checking it.
    demo_table table;
    errno = EDOM;
    chosen.report();
    EXPECT_EQ(errno, EDOM) << "the report changed errno";
}

} // namespace report_test

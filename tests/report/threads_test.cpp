// SPDX-License-Identifier: MIT
// Reports from several threads at once, some of them over-long, one thread
// holding the list bracket around its reports: every line must arrive whole
// and in its thread's order, and nothing may deadlock.
#include "child_process.h"
#include "demo_table.h"
#include "lines.h"

#include <snag.h>

#include <gtest/gtest.h>

#include <latch>
#include <map>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace report_test;

// One test starts the binary again to run the disabled one, in which nine threads report at once,
// then compares the captured stderr with what expected_lines() builds. The disabled test asserts
// nothing itself: its exit status and output are judged by the parent. Both sides share the
// counts, origins and long text defined here, so a changed report format must be matched in
// expected_lines(). Order is compared only within an origin, because the threads may interleave
// freely.
constexpr int short_threads = 6;
constexpr int short_reports = 300;
constexpr int long_threads = 2;
constexpr int long_reports = 100;
constexpr int bracket_reports = 200;
constexpr unsigned deadlock_seconds = 60;

// An origin must be unique to its thread and hold no ": ", since the parent cuts each line at the
// first ": " to find its thread.
std::string short_origin(int thread) {
    return "thread " + std::to_string(thread);
}
std::string long_origin(int thread) {
    return "long " + std::to_string(thread);
}
// Built once and kept, so its c_str() stays valid during a report; a static's initialisation is
// safe when both long threads get here first.
const std::string &long_detail() {
    static const std::string text(over_long, 'L');
    return text;
}
std::string line(const std::string &origin, const std::string &detail) {
    return origin + ": " + disk_full_text + " " + detail + "\n";
}

// Every thread's lines, in the order it reports them.
std::map<std::string, std::vector<std::string>> expected_lines() {
    std::map<std::string, std::vector<std::string>> lines;
    for (int thread = 0; thread < short_threads; ++thread) {
        for (int i = 0; i < short_reports; ++i) {
            lines[short_origin(thread)].push_back(
                line(short_origin(thread), "report " + std::to_string(i)));
        }
    }
    for (int thread = 0; thread < long_threads; ++thread) {
        for (int i = 0; i < long_reports; ++i) {
            lines[long_origin(thread)].push_back(
                line(long_origin(thread), long_detail() + " " + std::to_string(i)));
        }
    }
    for (int i = 0; i < bracket_reports; ++i) {
        lines["bracket"].push_back(line("bracket", "report " + std::to_string(i)));
    }
    return lines;
}

TEST(ReportThreads, DISABLED_ReportAtOnce) {
    alarm(deadlock_seconds); // a deadlock ends the child
    demo_table table;
    // Must equal the number of threads that arrive, 6 + 2 + 1 = 9: a higher count would leave them
    // all waiting until the alarm.
    std::latch start(short_threads + long_threads + 1);
    std::vector<std::thread> threads;
    for (int thread = 0; thread < short_threads; ++thread) {
        threads.emplace_back([&start, thread] {
            const std::string origin = short_origin(thread);
            start.arrive_and_wait();
            for (int i = 0; i < short_reports; ++i) {
                snag(origin.c_str(), disk_full, "report %d", i);
            }
        });
    }
    for (int thread = 0; thread < long_threads; ++thread) {
        threads.emplace_back([&start, thread] {
            const std::string origin = long_origin(thread);
            start.arrive_and_wait();
            for (int i = 0; i < long_reports; ++i) {
                snag(origin.c_str(), disk_full, "%s %d", long_detail().c_str(), i);
            }
        });
    }
    // error_message takes the bracket too: a reporter that asked for the
    // text while holding the stream would deadlock with this thread.
    threads.emplace_back([&start] {
        start.arrive_and_wait();
        for (int i = 0; i < bracket_reports; ++i) {
            // Taken and released around each single report, so the other threads get their turns
            // between two reports of this one.
            et_list_lock();
            snag("bracket", disk_full, "report %d", i);
            et_list_unlock();
        }
    });
    // The threads use start by reference, and destroying a joinable std::thread terminates the
    // process, so all are joined before the locals go.
    for (std::thread &thread : threads) {
        thread.join();
    }
}

TEST(ReportThreads, EveryLineArrivesWholeAndInOrder) {
    const snag_test::child_run run = snag_test::run_test("ReportThreads.DISABLED_ReportAtOnce");
    // A child ended by the alarm shows up here as 128 + 14 (SIGALRM) = 142.
    ASSERT_EQ(run.status, 0) << run.standard_error.substr(0, 2000);

    const auto expected = expected_lines();
    std::map<std::string, std::vector<std::string>> arrived;
    std::vector<std::string> strays;
    for (std::string &each : snag_test::whole_lines_of(run.standard_error)) {
        // Without a ": " find gives npos and the whole piece becomes the origin, which matches no
        // thread and so counts as a stray.
        const std::string origin = each.substr(0, each.find(": "));
        if (expected.count(origin) != 0) {
            arrived[origin].push_back(std::move(each));
        } else {
            strays.push_back(std::move(each));
        }
    }
    // The streamed operands are evaluated only when the check fails, so front() is never called on
    // an empty vector.
    EXPECT_TRUE(strays.empty()) << strays.size() << " lines of no thread, the first: "
                                << strays.front().substr(0, 200);
    for (const auto &[origin, lines] : expected) {
        SCOPED_TRACE(origin);
        // An origin that never arrived gets an empty list here, so the size check reports it
        // before any element is indexed.
        const std::vector<std::string> &got = arrived[origin];
        ASSERT_EQ(got.size(), lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            ASSERT_EQ(got[i], lines[i]) << "line " << i;
        }
    }
}

} // namespace

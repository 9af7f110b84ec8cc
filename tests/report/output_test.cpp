// SPDX-License-Identifier: MIT
#include "scenarios.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace report_test;

// The examples, the fallback text inside the line, over-long pieces, lines
// near the size of a stack buffer, reports without memory and repaired
// hooks: each exactly as written, on a pipe.
TEST(DefaultReporter, WritesExactlyTheLineOfEachScenario) {
    for (const report_scenario &each : scenarios()) {
        SCOPED_TRACE(each.name);
        const snag_test::child_run run = run_scenario(each.name);
        EXPECT_EQ(run.status, 0);
        expect_same_bytes(run.standard_error, each.expected);
    }
}

TEST(DefaultReporter, IgnoresOutputErrors) {
    const struct {
        const char *name;
        void (*redirect)();
    } destinations[] = {
        {"stderr closed", [] { close(STDERR_FILENO); }},
        {"/dev/full",
         [] {
             const int full = open("/dev/full", O_WRONLY);
             dup2(full, STDERR_FILENO);
             close(full);
         }},
    };
    for (const auto &destination : destinations) {
        SCOPED_TRACE(destination.name);
        // The child checks that errno survives; it must also return normally.
        const snag_test::child_run run = run_scenario("short and over-long", destination.redirect);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.standard_error, "");
    }
}

} // namespace

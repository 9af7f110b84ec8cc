// SPDX-License-Identifier: MIT
#include "codes.h"

#include <snag.h>

#include <cstdarg>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>

namespace {

// Puts back whatever hook the process had.
class hook_guard {
  public:
    hook_guard() = default;
    hook_guard(const hook_guard &) = delete;
    hook_guard &operator=(const hook_guard &) = delete;
    ~hook_guard() { snag_hook = saved_; }

  private:
    // Read while the guard is being constructed. As a member of the fixture it is built before
    // SetUp runs, so it holds the hook from before the reset there, and its destructor puts that
    // back once the test body is done.
    reporter_proc saved_ = snag_hook;
};

// Origin and format are kept as bare pointers so that a test can compare addresses, not just text.
// The detail has to be formatted during the call, because the arguments are gone afterwards. The
// count adds up until a test assigns a fresh value.
struct received_report {
    int calls = 0;
    const char *origin = nullptr;
    error_code code = 0;
    const char *format = nullptr;
    std::string detail;
};
received_report received;

void recording_hook(const char *origin, error_code code, const char *format, va_list args) {
    ++received.calls;
    received.origin = origin;
    received.code = code;
    received.format = format;
    // With a null format there is nothing to read the arguments by, so the detail keeps its
    // earlier value.
    if (format != nullptr) {
        char text[256];
        std::vsnprintf(text, sizeof text, format, args);
        received.detail = text;
    }
}

void other_hook(const char *, error_code, const char *, va_list) {}

class Hook : public ::testing::Test {
  protected:
    // Resetting and then reading the variable yields the default reporter's address, which the
    // tests compare against without having a name for it.
    void SetUp() override {
        received = {};
        reset_snag_hook();
        default_reporter_ = snag_hook;
    }
    hook_guard saved_;
    reporter_proc default_reporter_ = nullptr;
};

TEST_F(Hook, OperationsReturnThePreviousHookAndNeverLeaveNull) {
    ASSERT_NE(default_reporter_, nullptr);
    EXPECT_EQ(set_snag_hook(recording_hook), default_reporter_);
    EXPECT_EQ(snag_hook, recording_hook);
    EXPECT_EQ(set_snag_hook(other_hook), recording_hook);
    EXPECT_EQ(set_snag_hook(nullptr), other_hook);
    EXPECT_EQ(snag_hook, default_reporter_);
    EXPECT_EQ(reset_snag_hook(), default_reporter_);
    EXPECT_EQ(snag_hook, default_reporter_);

    set_snag_hook(other_hook);
    EXPECT_EQ(reset_snag_hook(), other_hook);
    EXPECT_EQ(snag_hook, default_reporter_);

    // A program may have stored null itself: the default reporter was then
    // in effect, and that is what they hand back.
    snag_hook = nullptr;
    EXPECT_EQ(set_snag_hook(nullptr), default_reporter_);
    EXPECT_EQ(snag_hook, default_reporter_);
    snag_hook = nullptr;
    EXPECT_EQ(reset_snag_hook(), default_reporter_);
    EXPECT_EQ(snag_hook, default_reporter_);
}

// A reporter of a program's own that hands every report on to the one it
// replaced, as programs chain them.
reporter_proc next_reporter = nullptr;
// Calls next_reporter without a null check, so what set_snag_hook hands back must be callable even
// after a null store. The arguments are passed on unread, since a va_list can be walked just once.
void chaining_hook(const char *origin, error_code code, const char *format, va_list args) {
    next_reporter(origin, code, format, args);
}

TEST_F(Hook, ChainingAfterANullStoreReachesAReporter) {
    set_snag_hook(recording_hook);
    snag_hook = nullptr;
    next_reporter = set_snag_hook(chaining_hook);
    EXPECT_EQ(next_reporter, default_reporter_);

    // Chained onto a reporter that records, the report arrives whole.
    snag_hook = nullptr;
    set_snag_hook(recording_hook);
    next_reporter = set_snag_hook(chaining_hook);
    snag("copy", 5, "%s", "chained");
    EXPECT_EQ(received.calls, 1);
    EXPECT_EQ(received.detail, "chained");
}

TEST_F(Hook, ReplacementReceivesTheRawArguments) {
    // Named arrays give the origin and format fixed addresses, and EXPECT_EQ on two char pointers
    // compares addresses: a hook handed a copy of the text would fail.
    static const char origin[] = "copy";
    static const char format[] = "%d %s %c %.2f %lld";
    constexpr error_code code = snag_internal::base_of_name("demo") + 7;
    set_snag_hook(recording_hook);
    snag(origin, code, format, 42, "abc", 'z', 2.5, 1LL << 40);
    EXPECT_EQ(received.calls, 1);
    EXPECT_EQ(received.origin, origin);
    EXPECT_EQ(received.code, code);
    EXPECT_EQ(received.format, format);
    EXPECT_EQ(received.detail, "42 abc z 2.50 1099511627776");

    // The nulls and the zero expected below are also the values of a fresh record, so the count of
    // 1 is what proves that the hook ran.
    received = {};
    snag(nullptr, 0, nullptr);
    EXPECT_EQ(received.calls, 1);
    EXPECT_EQ(received.origin, nullptr);
    EXPECT_EQ(received.code, 0);
    EXPECT_EQ(received.format, nullptr);
}

TEST_F(Hook, IsCalledThroughTheVariable) {
    snag_hook = recording_hook;
    snag("copy", 5, "%s", "direct");
    EXPECT_EQ(received.calls, 1);
    EXPECT_EQ(received.detail, "direct");
}

// snag_va, then the same va_list formatted once more by its owner.
std::string report_then_format_again(const char *format, ...) {
    va_list args;
    va_start(args, format);
    // If the hook consumed this very va_list, the formatting below would start past the last
    // argument and print something other than "7 seven 8589934592".
    snag_va("copy", 1, format, args);
    char again[256];
    std::vsnprintf(again, sizeof again, format, args);
    va_end(args);
    return again;
}

TEST_F(Hook, SnagVaHandsTheHookACopyOfItsArguments) {
    set_snag_hook(recording_hook);
    EXPECT_EQ(report_then_format_again("%d %s %lld", 7, "seven", 1LL << 33), "7 seven 8589934592");
    EXPECT_EQ(received.calls, 1);
    EXPECT_EQ(received.detail, "7 seven 8589934592");
}

} // namespace

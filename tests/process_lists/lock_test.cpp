// SPDX-License-Identifier: MIT
// The list lock beside lookups from many threads: its holder excludes every
// lookup, however it changes the lists, and may still use the library; a
// registration gets through lookups that never pause; a hold is recursive
// and belongs to its thread, not to its thread pointer.
//
// Lookups here always find their table: the fallback text lives in a buffer
// that all threads share.
#include "busy_threads.h"
#include "child_process.h"
#include "codes.h"
#include "lock_levels.h"
#include "process_state.h"

#include <snag.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using snag_test::busy_threads;

constexpr int reader_count = 8;

const char *const static_texts[] = {"static zero", "static one", "static two"};
const char *const dynamic_texts[] = {"dynamic zero", "dynamic one"};
constexpr error_code static_base = snag_internal::base_of_name("disk");
constexpr error_code dynamic_base = 0x12300;
constexpr error_code other_base = 0x45600;

class ListLock : public ::testing::Test {
  protected:
    void SetUp() override {
        unsetenv("SNAG_DEBUG"); // no trace: it would name tables in a shared buffer
        _et_list = nullptr;
        _et_dynamic_list = nullptr;
        snag_test::link_front(_et_list, static_node_);
        ASSERT_EQ(add_error_table(&dynamic_table_), 0);
    }
    void TearDown() override { EXPECT_EQ(remove_error_table(&dynamic_table_), 0); }

    // Both lists answer, as the lookups of the busy threads expect.
    static bool both_lists_answer() {
        return error_message(static_base + 1) == static_texts[1] &&
               error_message(dynamic_base + 1) == dynamic_texts[1];
    }

    snag_test::process_state saved_;
    const error_table static_table_{static_texts, static_base, 3};
    et_list static_node_{nullptr, &static_table_};
    const error_table dynamic_table_{dynamic_texts, dynamic_base, 2};
};

// The holder takes the static list apart in steps and puts it back; no
// lookup of another thread may see any step. Meanwhile the holder uses the
// library: it sees its own changes, takes the lock again and registers.
// After each release the holder waits a little, so that the readers are back
// on their way past the mutex when the next hold clears the flag: a reader
// that misses that clearing walks while the holder changes the lists. Such a
// miss is rare, so the holds are many. The readers run at the lowest
// priority: the holder preempts them wherever they are, between a read of
// the flag and a mark too, and never waits its turn among eight of them for
// a processor of a small machine (that made the test take a hundred times
// as long on two processors, and find no more).
TEST_F(ListLock, HolderIsNeverSeenHalfWay) {
    const error_table stand_in{dynamic_texts, static_base, 2};
    const error_table other{dynamic_texts, other_base, 2};
    busy_threads readers(
        reader_count, [](int) { return both_lists_answer(); }, snag_test::busy_priority::lowest);

    constexpr int rounds = 20000;
    constexpr auto pause = 5us;
    long holder_wrong = 0;
    for (int round = 0; round < rounds; ++round) {
        ASSERT_EQ(et_list_lock(), 0);
        _et_list = nullptr;
        static_node_.table = &stand_in; // other texts for the same codes
        _et_list = &static_node_;
        holder_wrong += error_message(static_base + 1) == dynamic_texts[1] ? 0 : 1;
        ASSERT_EQ(et_list_lock(), 0);
        holder_wrong += add_error_table(&other) == 0 ? 0 : 1;
        holder_wrong += error_message(other_base + 1) == dynamic_texts[1] ? 0 : 1;
        holder_wrong += remove_error_table(&other) == 0 ? 0 : 1;
        ASSERT_EQ(et_list_unlock(), 0);
        _et_list = nullptr;
        static_node_.table = &static_table_;
        _et_list = &static_node_;
        ASSERT_EQ(et_list_unlock(), 0);
        const auto pause_end = std::chrono::steady_clock::now() + pause;
        while (std::chrono::steady_clock::now() < pause_end) {
        }
    }
    readers.stop();
    EXPECT_EQ(holder_wrong, 0);
    EXPECT_GT(readers.rounds(), reader_count);
    EXPECT_EQ(readers.wrong(), 0) << "of " << readers.rounds() << " lookups beside " << rounds
                                  << " holds";
}

// Lookups that never pause must not keep a registration waiting for good.
// The bound is only there so that a starved registration fails the test
// instead of hanging it.
TEST_F(ListLock, RegistrationGetsThroughNonStopLookups) {
    busy_threads readers(reader_count, [](int) { return both_lists_answer(); });
    const error_table other{dynamic_texts, other_base, 2};
    constexpr int pairs = 100;
    auto registrations = std::async(std::launch::async, [&] {
        int wrong = 0;
        for (int pair = 0; pair < pairs; ++pair) {
            wrong += add_error_table(&other) == 0 ? 0 : 1;
            wrong += error_message(other_base) == dynamic_texts[0] ? 0 : 1;
            wrong += remove_error_table(&other) == 0 ? 0 : 1;
        }
        return wrong;
    });
    const bool finished = registrations.wait_for(20s) == std::future_status::ready;
    readers.stop(); // lets a starved registration finish, so that it can be joined
    EXPECT_TRUE(finished) << "the registrations did not get through the lookups";
    EXPECT_EQ(registrations.get(), 0);
    EXPECT_EQ(readers.wrong(), 0);
}

// The hold is recursive for its holder, who still looks codes up; it is
// released level by level, and a thread that holds nothing, even while
// another thread holds the lock, is refused the release.
TEST_F(ListLock, HoldIsRecursiveAndOnlyItsHolderReleases) {
    EXPECT_EQ(snag_test::release_every_level(), 0);
    ASSERT_EQ(et_list_lock(), 0);
    ASSERT_EQ(et_list_lock(), 0);
    EXPECT_TRUE(both_lists_answer());
    int other_levels = -1;
    std::thread([&] { other_levels = snag_test::release_every_level(); }).join();
    EXPECT_EQ(other_levels, 0);
    EXPECT_EQ(snag_test::release_every_level(), 2);
}

// Written by the child below when no new thread got the dead holder's
// thread pointer, so that the parent reports the test skipped.
constexpr char no_pointer_reused[] = "no new thread got the dead holder's thread pointer";

// A thread that exits holding the lock leaves it held; a thread started
// afterwards, which the C library commonly gives the dead thread's stack and
// thread pointer, is not its holder. Run in a child: the lock stays taken.
TEST(ListLockChild, DISABLED_DeadHolderIsNotReborn) {
    void *holder_pointer = nullptr;
    std::thread([&] {
        holder_pointer = __builtin_thread_pointer();
        ASSERT_EQ(et_list_lock(), 0);
    }).join();
    constexpr int attempts = 16;
    bool pointer_reused = false;
    for (int attempt = 0; attempt < attempts && !pointer_reused; ++attempt) {
        int levels = -1;
        std::thread([&] {
            pointer_reused = __builtin_thread_pointer() == holder_pointer;
            levels = snag_test::release_every_level();
        }).join();
        EXPECT_EQ(levels, 0) << "attempt " << attempt;
    }
    if (!pointer_reused) {
        std::fputs(no_pointer_reused, stderr);
        GTEST_SKIP() << no_pointer_reused;
    }
}

TEST(ListLockChildren, DeadHolderIsNotReborn) {
    const snag_test::child_run run =
        snag_test::run_test("ListLockChild.DISABLED_DeadHolderIsNotReborn");
    ASSERT_EQ(run.status, 0) << run.standard_error;
    if (run.standard_error.find(no_pointer_reused) != std::string::npos) {
        GTEST_SKIP() << no_pointer_reused;
    }
}

} // namespace

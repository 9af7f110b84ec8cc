// SPDX-License-Identifier: MIT
// fork() while other threads look codes up, register tables and hold the
// lock: every child can use the library at once. A hold of the forking
// thread itself goes on in the child at the same depth.
//
// A child that hangs is killed by its alarm, and the parent gives up on it
// after a while, so that a hang fails the test instead of stopping it.
#include "busy_threads.h"
#include "codes.h"
#include "lock_levels.h"
#include "process_state.h"

#include <snag.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using snag_test::busy_threads;

const char *const forked_static_texts[] = {"static zero", "static one"};
const char *const shared_texts[] = {"shared zero", "shared one"};
const char *const own_texts[] = {"own zero", "own one"};
constexpr error_code forked_static_base = snag_internal::base_of_name("disk");
constexpr error_code shared_base = 0x12300;
constexpr error_code child_base = 0x45600;

constexpr unsigned child_alarm_seconds = 10;
constexpr auto parent_patience = 20s;

// What a child reports in its exit status.
enum child_status : int {
    child_ok = 0,
    static_lookup_failed,
    shared_lookup_failed,
    registration_failed,
    own_lookup_failed,
    removal_failed,
    lock_failed,
    wrong_release,
};

// The exit status of the child, 128 + its signal, or -1 when it had to be
// killed for hanging.
int wait_for_child(pid_t pid) {
    const auto deadline = std::chrono::steady_clock::now() + parent_patience;
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (done < 0 && errno != EINTR) {
            return -2;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(1ms);
    }
}

// How a child ends. A child of threads that were registering tables holds
// the nodes that they had allocated but not yet linked at fork(): nothing in
// the child can reach them, and a leak checker in the child would count
// them. Such a child hands its result through a pipe and ends by SIGKILL,
// which no exit-time check survives.
enum class child_ending { exit, killed };

// Forks; the child runs body under an alarm and ends with its result.
template <typename Body>
int in_child(Body body, child_ending ending = child_ending::exit) {
    int result_pipe[2];
    if (pipe(result_pipe) != 0) {
        return -3;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        alarm(child_alarm_seconds);
        const int result = body();
        if (ending == child_ending::exit) {
            _exit(result);
        }
        const auto byte = static_cast<unsigned char>(result);
        (void)!write(result_pipe[1], &byte, 1);
        raise(SIGKILL);
    }
    close(result_pipe[1]);
    int status = pid < 0 ? -3 : wait_for_child(pid);
    if (ending == child_ending::killed && status == 128 + SIGKILL) {
        unsigned char byte = 0;
        status = read(result_pipe[0], &byte, 1) == 1 ? byte : -4;
    }
    close(result_pipe[0]);
    return status;
}

// Everything a child does with the library: both lists, a registration and
// its removal, and the lock taken twice and given up level by level.
int use_the_library() {
    if (error_message(forked_static_base + 1) != forked_static_texts[1]) {
        return static_lookup_failed;
    }
    if (error_message(shared_base + 1) != shared_texts[1]) {
        return shared_lookup_failed;
    }
    const error_table own{own_texts, child_base, 2};
    if (add_error_table(&own) != 0) {
        return registration_failed;
    }
    if (error_message(child_base + 1) != own_texts[1]) {
        return own_lookup_failed;
    }
    if (remove_error_table(&own) != 0) {
        return removal_failed;
    }
    if (et_list_lock() != 0 || et_list_lock() != 0) {
        return lock_failed;
    }
    return snag_test::release_every_level() == 2 ? child_ok : wrong_release;
}

class Fork : public ::testing::Test {
  protected:
    void SetUp() override {
        unsetenv("SNAG_DEBUG");
        _et_list = nullptr;
        _et_dynamic_list = nullptr;
        snag_test::link_front(_et_list, static_node_);
        ASSERT_EQ(add_error_table(&shared_), 0);
    }
    void TearDown() override { EXPECT_EQ(remove_error_table(&shared_), 0); }

    snag_test::process_state saved_;
    const error_table static_table_{forked_static_texts, forked_static_base, 2};
    et_list static_node_{nullptr, &static_table_};
    const error_table shared_{shared_texts, shared_base, 2};
};

TEST_F(Fork, ChildrenOfBusyThreadsUseTheLibrary) {
    static const char *const thread_texts[] = {"thread zero", "thread one"};
    const error_table stand_in{thread_texts, forked_static_base, 2};
    // Threads 0..3 look codes up, 4..5 register and remove tables of their
    // own, 6..7 hold the lock, twice over, and take the static list apart
    // meanwhile; a child that saw it so would fail its lookup.
    busy_threads busy(8, [&](int thread) {
        if (thread < 4) {
            return error_message(forked_static_base + 1) == forked_static_texts[1] &&
                   error_message(shared_base) == shared_texts[0];
        }
        if (thread < 6) {
            const error_table own{thread_texts, error_code{0x1000 + thread} << 8, 2};
            return add_error_table(&own) == 0 && remove_error_table(&own) == 0;
        }
        bool good = et_list_lock() == 0 && et_list_lock() == 0;
        static_node_.table = &stand_in;
        good = good && error_message(forked_static_base + 1) == thread_texts[1];
        static_node_.table = &static_table_;
        return et_list_unlock() == 0 && et_list_unlock() == 0 && good;
    });

    constexpr int forks = 120;
    int hung = 0;
    int failed = 0;
    for (int child = 0; child < forks; ++child) {
        const int status = in_child(use_the_library, child_ending::killed);
        hung += status == -1 ? 1 : 0;
        failed += status != child_ok && status != -1 ? 1 : 0;
        EXPECT_TRUE(status == child_ok || status == -1) << "child " << child << ": " << status;
    }
    busy.stop();
    EXPECT_EQ(hung, 0) << "of " << forks << " children";
    EXPECT_EQ(failed, 0) << "of " << forks << " children";
    EXPECT_EQ(busy.wrong(), 0);
}

// A reader that marks its slot just after the handler's hold has looked at
// it, finds the flag clear and withdraws: fork() may copy the process in
// between, and the child then has the mark of a reader that it does not
// have. Such a child must still take the lock, within a short alarm. Short
// lookups, two threads that take the lock over and over, and more readers
// than most machines have processors (so that many are preempted half-way)
// make readers meet a freshly cleared flag often; they run at the lowest
// priority, so that the forking thread never waits its turn among them for
// a processor and preempts them wherever they are. Many tables would only
// make the hold wait for whole walks, long after such marks are gone. A
// native fork() still copies the process in between only rarely; an
// emulator that stops every thread wherever it is at fork() does so often,
// and CTest runs this test under one as well.
TEST_F(Fork, ChildrenOfReadersTakeTheLockAtOnce) {
    constexpr int thread_count = 48;
    constexpr int holder_count = 2;
    constexpr int forks = 300;
    constexpr unsigned child_alarm = 2;
    busy_threads busy(
        thread_count,
        [](int thread) {
            if (thread < holder_count) {
                return et_list_lock() == 0 && et_list_unlock() == 0;
            }
            return error_message(forked_static_base + 1) == forked_static_texts[1];
        },
        snag_test::busy_priority::lowest);
    int hung = 0;
    int failed = 0;
    for (int child = 0; child < forks; ++child) {
        const int status = in_child([] {
            alarm(child_alarm); // sooner than in_child's own
            return et_list_lock() == 0 && et_list_unlock() == 0 ? child_ok : lock_failed;
        });
        const bool child_hung = status == 128 + SIGALRM || status == -1;
        hung += child_hung ? 1 : 0;
        failed += status == child_ok || child_hung ? 0 : 1;
    }
    busy.stop();
    EXPECT_EQ(hung, 0) << "of " << forks << " children";
    EXPECT_EQ(failed, 0) << "of " << forks << " children";
    EXPECT_EQ(busy.wrong(), 0);
}

TEST_F(Fork, ForkersHoldGoesOnInTheChild) {
    ASSERT_EQ(et_list_lock(), 0);
    ASSERT_EQ(et_list_lock(), 0);
    const int status = in_child([]() -> int {
        // Still the holder: the library reads and registers directly.
        if (error_message(forked_static_base) != forked_static_texts[0]) {
            return static_lookup_failed;
        }
        if (snag_test::release_every_level() != 2) {
            return wrong_release;
        }
        return use_the_library();
    });
    EXPECT_EQ(status, child_ok);
    // The parent's hold is as it was.
    EXPECT_EQ(snag_test::release_every_level(), 2);
}

// fork() waits for a lock that another thread holds, so the child never
// inherits the lists half-way through that thread's change.
TEST_F(Fork, WaitsForAnotherThreadsHold) {
    std::atomic<bool> held{false};
    std::atomic<bool> child_done{false};
    snag_test::forkable_thread holder([&] {
        et_list_lock();
        _et_list = nullptr; // put back before the release
        held = true;
        std::this_thread::sleep_for(50ms);
        _et_list = &static_node_;
        et_list_unlock();
        // Alive until the child is done: a thread that has ended but is not
        // yet joined at fork() counts as leaked in a child under ThreadSanitizer.
        while (!child_done) {
            std::this_thread::sleep_for(1ms);
        }
    });
    while (!held) {
        std::this_thread::sleep_for(1ms);
    }
    const int status = in_child(use_the_library);
    child_done = true;
    holder.join();
    EXPECT_EQ(status, child_ok);
}

} // namespace

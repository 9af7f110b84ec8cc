// SPDX-License-Identifier: MIT
// A reader that marks its slot just after the fork handler's hold has
// looked at it, finds the flag clear and withdraws: fork() may copy the
// process in between. Here the reader is stopped exactly there, every time,
// through the lock's own code built on stepped_primitives.h: it reads the
// flag set, waits until the handler holds the lists, marks its slot, finds
// the flag clear, and waits again until the child is made. The child has
// the mark of a reader that it does not have, and must still take the lock.
#include "process_lists/list_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <pthread.h>
#include <sched.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

enum stage : int {
    reader_started,
    reader_saw_the_flag_set, // before its mark
    reader_may_mark,         // the fork handler holds the lists
    reader_marked_in_vain,   // marked, the flag clear, not yet withdrawn
    reader_may_withdraw,     // the child is made
};
std::atomic<int> reached{reader_started};
constinit thread_local bool is_the_held_reader = false;

void wait_for(stage wanted) {
    while (reached.load() != wanted) {
        sched_yield();
    }
}

void hold_the_reader(const char *step, long long value) {
    if (!is_the_held_reader) {
        return;
    }
    // The reader's first read of the flag is of no needed order.
    if (step == nullptr && value == 1 && reached.load() == reader_started) {
        reached = reader_saw_the_flag_set;
        wait_for(reader_may_mark);
    } else if (step != nullptr && std::strcmp(step, "recheck") == 0 && value == 0) {
        reached = reader_marked_in_vain;
        wait_for(reader_may_withdraw);
    }
}

// Registered before the lock's own handlers, so that the lock's prepare
// runs before this one, and its parent handler after this one.
void after_the_hold() {
    if (reached.load() == reader_saw_the_flag_set) {
        reached = reader_may_mark;
        wait_for(reader_marked_in_vain);
    }
}
void in_parent() {
    if (reached.load() == reader_marked_in_vain) {
        reached = reader_may_withdraw;
    }
}

TEST(ForkMarks, ChildOfAReaderCaughtBetweenItsMarkAndItsWithdrawalTakesTheLock) {
    ASSERT_EQ(pthread_atfork(after_the_hold, in_parent, nullptr), 0);
    // The lock's first use registers its handlers and lets readers bypass.
    { const snag_internal::list_reading first; }
    snag_internal::lock::after_load = hold_the_reader;
    std::thread reader([] {
        is_the_held_reader = true;
        const snag_internal::list_reading reading;
    });
    wait_for(reader_saw_the_flag_set);
    const pid_t pid = fork();
    if (pid == 0) {
        alarm(5);
        snag_internal::hold_lists();
        _exit(snag_internal::release_lists() ? 0 : 1);
    }
    reader.join();
    EXPECT_EQ(reached.load(), reader_may_withdraw);
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM ? "the child hung on the mark"
                                                               : "the child failed");
    snag_internal::lock::after_load = nullptr;
}

} // namespace

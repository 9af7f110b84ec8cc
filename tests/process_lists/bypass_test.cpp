// SPDX-License-Identifier: MIT
// Lookups take no lock at all while no thread holds the lists, which is what
// lets them run side by side. This program puts a pthread_mutex_lock of its
// own in front of the C library's, so that the library's calls come here
// first, and counts the calls of the test's thread.
//
// Not for ThreadSanitizer: its runtime catches pthread_mutex_lock in the
// same way, and this one would hide every lock from it.
#include "codes.h"
#include "process_state.h"

#include <snag.h>

#include <atomic>
#include <cstring>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <thread>

namespace {

using mutex_lock_proc = int (*)(pthread_mutex_t *);

std::atomic<mutex_lock_proc> next_mutex_lock{nullptr};
constinit thread_local long mutex_locks = 0;

} // namespace

extern "C" int pthread_mutex_lock(pthread_mutex_t *mutex) noexcept {
    mutex_lock_proc next = next_mutex_lock.load(std::memory_order_acquire);
    if (next == nullptr) {
        next = reinterpret_cast<mutex_lock_proc>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
        next_mutex_lock.store(next, std::memory_order_release);
    }
    ++mutex_locks;
    return next(mutex);
}

namespace {

const char *const static_texts[] = {"static zero", "static one"};
const char *const dynamic_texts[] = {"dynamic zero", "dynamic one"};
constexpr error_code static_base = snag_internal::base_of_name("disk");
constexpr error_code dynamic_base = snag_internal::base_of_name("copy");
constexpr error_code unknown_base = snag_internal::base_of_name("none");

// The calls of this thread to pthread_mutex_lock while body runs.
template <typename Body>
long mutex_locks_in(Body body) {
    const long before = mutex_locks;
    body();
    return mutex_locks - before;
}

TEST(ReadersBypass, LookupsTakeNoMutexWhileNobodyHoldsTheLists) {
    unsetenv("SNAG_DEBUG");
    const snag_test::process_state saved;
    const error_table static_table{static_texts, static_base, 2};
    et_list static_node{nullptr, &static_table};
    _et_list = &static_node;
    _et_dynamic_list = nullptr;
    const error_table dynamic_table{dynamic_texts, dynamic_base, 2};
    ASSERT_EQ(add_error_table(&dynamic_table), 0);

    long wrong = 0;
    const auto look_up = [&] {
        for (int round = 0; round < 100; ++round) {
            wrong += error_message(static_base + 1) == static_texts[1] ? 0 : 1;
            wrong += error_message(dynamic_base) == dynamic_texts[0] ? 0 : 1;
            wrong +=
                std::strcmp(error_message(unknown_base + 1), "Unknown code none 1") == 0 ? 0 : 1;
        }
    };
    // The count sees the library's calls: a hold takes the mutex.
    EXPECT_GT(mutex_locks_in([] { EXPECT_EQ(et_list_lock(), 0); }), 0);
    EXPECT_EQ(et_list_unlock(), 0);
    EXPECT_EQ(mutex_locks_in(look_up), 0) << "after this thread's hold";
    // So do they once another thread's hold has ended.
    std::thread([] {
        EXPECT_EQ(et_list_lock(), 0);
        EXPECT_EQ(et_list_unlock(), 0);
    }).join();
    EXPECT_EQ(mutex_locks_in(look_up), 0) << "after another thread's hold";
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(remove_error_table(&dynamic_table), 0);
}

} // namespace

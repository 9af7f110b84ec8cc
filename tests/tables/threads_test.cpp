// SPDX-License-Identifier: MIT
// Registration and lookup from many threads at once, under the list lock.
//
// Threads look up only codes whose table is registered at that moment: the
// fallback text and the table names live in shared buffers that no lock
// guards. The trace stays off, so no thread ever names a table.
#include "process_state.h"

#include <snag.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <latch>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr int thread_count = 8;
constexpr auto run_time = 300ms;

const char *const shared_texts[] = {"shared zero", "shared one", "shared two"};
constexpr error_code shared_base = 0xFFFF00;

// Each thread has three bases of its own, distinct in bits 8..23.
constexpr error_code base_of(int thread, int slot) {
    return error_code{(thread + 1) * 4 + slot} << 8;
}

struct thread_counts {
    long rounds = 0;
    long wrong = 0; // a lookup or a result that was not what it must be
};

// One round: register three tables (one by each operation), look up their
// codes and the shared table's, remove them again in another order.
void churn(int thread, const char *const (&texts)[3], std::chrono::steady_clock::time_point end,
           thread_counts &counts) {
    const error_table own{texts, base_of(thread, 0), 3};
    const error_table node_table{texts, base_of(thread, 1), 3};
    const error_table init_lookalike{nullptr, base_of(thread, 2), 0};
    et_list node{nullptr, &node_table};
    const auto check = [&](bool good) { counts.wrong += good ? 0 : 1; };

    while (std::chrono::steady_clock::now() < end) {
        check(add_error_table(&own) == 0);
        check(add_to_error_table(&node) == 0);
        check(init_error_table(texts, base_of(thread, 2), 3) == 0);
        for (int offset = 0; offset < 3; ++offset) {
            for (int slot = 0; slot < 3; ++slot) {
                check(error_message(base_of(thread, slot) + offset) == texts[offset]);
            }
            check(error_message(shared_base + offset) == shared_texts[offset]);
        }
        check(remove_error_table(&node_table) == 0);
        check(remove_error_table(&init_lookalike) == 0);
        check(remove_error_table(&own) == 0);
        check(remove_error_table(&own) == ENOENT);
        ++counts.rounds;
    }
}

class Threads : public ::testing::Test {
  protected:
    void SetUp() override {
        // Before the first registration of the process reads it.
        unsetenv("SNAG_DEBUG");
        _et_list = nullptr;
        _et_dynamic_list = nullptr;
    }
    snag_test::process_state saved_;
};

TEST_F(Threads, RegisterRemoveAndLookUpAtOnce) {
    const error_table shared{shared_texts, shared_base, 3};
    ASSERT_EQ(add_error_table(&shared), 0);

    // Every thread its own texts, so that a lookup landing in another
    // thread's table shows.
    static const char *const texts[thread_count][3] = {
        {"0a", "0b", "0c"}, {"1a", "1b", "1c"}, {"2a", "2b", "2c"}, {"3a", "3b", "3c"},
        {"4a", "4b", "4c"}, {"5a", "5b", "5c"}, {"6a", "6b", "6c"}, {"7a", "7b", "7c"}};
    std::vector<thread_counts> counts(thread_count);
    std::latch start(thread_count + 1);
    std::vector<std::thread> threads;
    for (int thread = 0; thread < thread_count; ++thread) {
        threads.emplace_back([&, thread] {
            start.arrive_and_wait();
            churn(thread, texts[thread], std::chrono::steady_clock::now() + run_time,
                  counts[static_cast<std::size_t>(thread)]);
        });
    }
    start.arrive_and_wait();
    for (std::thread &thread : threads) {
        thread.join();
    }

    for (int thread = 0; thread < thread_count; ++thread) {
        const thread_counts &seen = counts[static_cast<std::size_t>(thread)];
        EXPECT_GT(seen.rounds, 0) << "thread " << thread;
        EXPECT_EQ(seen.wrong, 0) << "thread " << thread << " in " << seen.rounds << " rounds";
    }
    // Exactly the shared table is left.
    ASSERT_NE(_et_dynamic_list, nullptr);
    EXPECT_EQ(_et_dynamic_list->table, &shared);
    EXPECT_EQ(_et_dynamic_list->next, nullptr);
    EXPECT_EQ(remove_error_table(&shared), 0);
}

// Each registration operation waits while another thread holds the lock.
// (A sleep cannot make this fail wrongly; at worst it misses a fault.)
TEST_F(Threads, RegistrationWaitsForTheLockHolder) {
    const error_table table{shared_texts, shared_base, 3};
    et_list node{nullptr, &table};
    const struct {
        const char *name;
        error_code (*operation)(const error_table &table, et_list &node);
    } operations[] = {
        {"add_error_table", [](const error_table &t, et_list &) { return add_error_table(&t); }},
        {"add_to_error_table",
         [](const error_table &, et_list &n) { return add_to_error_table(&n); }},
        {"init_error_table",
         [](const error_table &t, et_list &) {
             return error_code{init_error_table(t.messages, t.base, t.count)};
         }},
        {"remove_error_table",
         [](const error_table &t, et_list &) { return remove_error_table(&t); }},
    };
    for (const auto &op : operations) {
        ASSERT_EQ(et_list_lock(), 0);
        std::atomic<bool> done{false};
        error_code result = -1;
        std::thread other([&] {
            result = op.operation(table, node);
            done = true;
        });
        std::this_thread::sleep_for(20ms);
        EXPECT_FALSE(done) << op.name << " went ahead while the lock was held";
        ASSERT_EQ(et_list_unlock(), 0);
        other.join();
        EXPECT_EQ(result, 0) << op.name;
    }
    // add, add_to and init left three nodes; remove took one.
    int left = 0;
    while (_et_dynamic_list != nullptr) {
        ASSERT_EQ(remove_error_table(&table), 0);
        ++left;
    }
    EXPECT_EQ(left, 2);
}

} // namespace

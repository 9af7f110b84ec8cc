// SPDX-License-Identifier: MIT
// Threads that repeat one task without pause until they are stopped, for
// tests that need the library busy beside them.
#pragma once

#include <atomic>
#include <functional>
#include <latch>
#include <thread>
#include <vector>

namespace snag_test {

class BusyThreads {
  public:
    // Starts count threads, each calling task(thread) over and over; task
    // returns false for a wrong result. Returns once every thread has
    // finished its task once.
    BusyThreads(int count, std::function<bool(int thread)> task)
        : task_(std::move(task)), started_(count + 1) {
        for (int thread = 0; thread < count; ++thread) {
            threads_.emplace_back([this, thread] { run(thread); });
        }
        started_.arrive_and_wait();
    }
    ~BusyThreads() { stop(); }
    BusyThreads(const BusyThreads &) = delete;
    BusyThreads &operator=(const BusyThreads &) = delete;

    void stop() {
        stopping_ = true;
        for (std::thread &thread : threads_) {
            if (thread.joinable()) {
                thread.join();
            }
        }
    }
    long rounds() const { return rounds_; }
    long wrong() const { return wrong_; }

  private:
    void run(int thread) {
        bool first = true;
        do {
            const bool good = task_(thread);
            wrong_ += good ? 0 : 1;
            ++rounds_;
            if (first) {
                started_.count_down();
                first = false;
            }
        } while (!stopping_);
    }

    std::function<bool(int)> task_;
    std::latch started_;
    std::vector<std::thread> threads_;
    std::atomic<bool> stopping_{false};
    std::atomic<long> rounds_{0};
    std::atomic<long> wrong_{0};
};

} // namespace snag_test

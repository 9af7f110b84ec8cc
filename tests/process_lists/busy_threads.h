// SPDX-License-Identifier: MIT
// Threads that repeat one task without pause until they are stopped, for
// tests that need the library busy beside them.
#pragma once

#include <atomic>
#include <functional>
#include <latch>
#include <list>
#include <pthread.h>

namespace snag_test {

// A thread whose task lives in this object rather than on the heap behind
// the thread: a child forked beside it can still reach every block that the
// test allocated, so that a leak checker in the child finds no leak.
class ForkableThread {
  public:
    explicit ForkableThread(std::function<void()> task) : task_(std::move(task)) {
        started_ = pthread_create(&thread_, nullptr, &ForkableThread::entry, this) == 0;
    }
    ~ForkableThread() { join(); }
    ForkableThread(const ForkableThread &) = delete;
    ForkableThread &operator=(const ForkableThread &) = delete;
    void join() {
        if (started_) {
            pthread_join(thread_, nullptr);
            started_ = false;
        }
    }

  private:
    static void *entry(void *self) {
        static_cast<ForkableThread *>(self)->task_();
        return nullptr;
    }
    std::function<void()> task_;
    pthread_t thread_{};
    bool started_;
};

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
        for (ForkableThread &thread : threads_) {
            thread.join();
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
    std::list<ForkableThread> threads_; // they do not move
    std::atomic<bool> stopping_{false};
    std::atomic<long> rounds_{0};
    std::atomic<long> wrong_{0};
};

} // namespace snag_test

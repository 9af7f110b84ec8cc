// SPDX-License-Identifier: MIT
// Threads that repeat one task without pause until they are stopped, for
// tests that need the library busy beside them.
#pragma once

#include <atomic>
#include <functional>
#include <latch>
#include <list>
#include <pthread.h>
#include <sched.h>

namespace snag_test {

// A thread whose task lives in this object rather than on the heap behind
// the thread: a child forked beside it can still reach every block that the
// test allocated, so that a leak checker in the child finds no leak.
class forkable_thread {
  public:
    explicit forkable_thread(std::function<void()> task) : task_(std::move(task)) {
        started_ = pthread_create(&thread_, nullptr, &forkable_thread::entry, this) == 0;
    }
    ~forkable_thread() { join(); }
    forkable_thread(const forkable_thread &) = delete;
    forkable_thread &operator=(const forkable_thread &) = delete;
    void join() {
        if (started_) {
            pthread_join(thread_, nullptr);
            started_ = false;
        }
    }

  private:
    static void *entry(void *self) {
        static_cast<forkable_thread *>(self)->task_();
        return nullptr;
    }
    std::function<void()> task_;
    pthread_t thread_{};
    bool started_;
};

// How busy threads share the processors with the rest of the process.
enum class busy_priority {
    same,   // as any thread: they compete with the test's thread
    lowest, // SCHED_IDLE: the test's thread preempts them wherever they are
};

class busy_threads {
  public:
    // Starts count threads, each calling task(thread) over and over; task
    // returns false for a wrong result. Returns once every thread has
    // finished its task once.
    busy_threads(int count, std::function<bool(int thread)> task,
                 busy_priority priority = busy_priority::same)
        : task_(std::move(task)), priority_(priority), started_(count + 1) {
        for (int thread = 0; thread < count; ++thread) {
            threads_.emplace_back([this, thread] { run(thread); });
        }
        started_.arrive_and_wait();
    }
    ~busy_threads() { stop(); }
    busy_threads(const busy_threads &) = delete;
    busy_threads &operator=(const busy_threads &) = delete;

    void stop() {
        stopping_ = true;
        for (forkable_thread &thread : threads_) {
            thread.join();
        }
    }
    long rounds() const { return rounds_; }
    long wrong() const { return wrong_; }

  private:
    void run(int thread) {
        if (priority_ == busy_priority::lowest) {
            const sched_param none{};
            pthread_setschedparam(pthread_self(), SCHED_IDLE, &none);
        }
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
    busy_priority priority_;
    std::latch started_;
    std::list<forkable_thread> threads_; // they do not move
    std::atomic<bool> stopping_{false};
    std::atomic<long> rounds_{0};
    std::atomic<long> wrong_{0};
};

} // namespace snag_test

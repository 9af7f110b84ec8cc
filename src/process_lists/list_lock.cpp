// SPDX-License-Identifier: MIT
// The lock of the process lists: an exclusive side for the thread that holds
// them, a shared side for lookups, and what fork() needs. docs/list_lock.md
// argues why it is correct; in short:
//  - A holder takes a plain mutex and counts its depth in a thread-local
//    counter: recursive, and it dies with its thread.
//  - A reader marks a slot of its own, then reads the flag readers_bypass
//    again; a holder clears the flag, then waits until every slot is empty.
//    These four steps are seq_cst: either the holder sees the mark and waits
//    for the walk, or the reader sees the flag clear and queues on the mutex.
//  - Each order that the argument needs is written SNAG_NEEDED_ORDER with
//    its step's name; the memory-model check weakens each in turn and must
//    see the lock fail. Orders written plainly are weaker on purpose.
//  - The fork handlers hold the lists across fork().
#include "process_lists/list_lock.h"
#include "process_lists/lock_primitives.h"

#include <cstddef>
#include <cstdint>

namespace snag_internal {

namespace {

// 64 bits: no process takes the lists 2^64 times, so a hold cannot fail. A
// thread that gets a dead holder's thread pointer still starts at 0.
constinit SNAG_LOCK_PER_THREAD(std::uint64_t) held_depth = 0;
// Added to the thread's hash after a collision, so that two threads that
// hash alike part after their first meeting.
constinit SNAG_LOCK_PER_THREAD(unsigned) slot_shift = 0;

constinit lock::mutex list_mutex = lock::unlocked_mutex;
constinit lock::once_flag fork_handlers_once = lock::once_not_done;
constinit lock::atomic<bool> readers_bypass{false};
constinit bool fork_handlers_registered = false; // written once, under fork_handlers_once

constexpr std::size_t cache_line = 64;
constexpr unsigned slot_bits = 6;
constexpr std::size_t slot_count = std::size_t{1} << slot_bits;

struct alignas(cache_line) reader_slot {
    lock::atomic<int> marked{0};
};
constinit reader_slot reader_slots[slot_count];

reader_slot &slot_of_this_thread() {
    // Thread pointers lie a stack size apart; the multiplication spreads
    // them over the top bits.
    constexpr std::uint64_t spread = 0x9E3779B97F4A7C15;
    const std::uintptr_t thread = lock::thread_identity();
    const auto hash = static_cast<std::size_t>((thread * spread) >> (64 - slot_bits));
    return reader_slots[(hash + slot_shift) % slot_count];
}

void before_fork() {
    hold_lists();
}

void in_parent_after_fork() {
    release_lists();
}

void in_child_after_fork() {
    // A reader of the parent may have been between its mark and its
    // withdrawal; the child has no thread but this one.
    for (reader_slot &slot : reader_slots) {
        slot.marked.store(0, lock::relaxed);
    }
    release_lists();
}

// Readers bypass the mutex only once fork() is taken care of. Should the C
// library find no memory for the handlers, every reader keeps to the mutex
// and a child forked while another thread holds the lists inherits them
// held.
void register_fork_handlers() {
    fork_handlers_registered =
        lock::at_fork(before_fork, in_parent_after_fork, in_child_after_fork);
    // Release is enough: no holder came before, and a late flag only keeps
    // readers on the mutex a little longer. glibc drops the handlers when
    // dlclose unloads the library.
    readers_bypass.store(fork_handlers_registered, lock::release);
}

void register_fork_handlers_and_lock() {
    lock::call_once(fork_handlers_once, register_fork_handlers);
    lock::lock_mutex(list_mutex);
}

void wait_for_readers() {
    for (reader_slot &slot : reader_slots) {
        while (slot.marked.load(SNAG_NEEDED_ORDER(read_slot, seq_cst)) != 0) {
            lock::pause();
        }
    }
}

} // namespace

void hold_lists() {
    if (held_depth != 0) {
        ++held_depth;
        return;
    }
    register_fork_handlers_and_lock();
    readers_bypass.store(false, SNAG_NEEDED_ORDER(clear_flag, seq_cst));
    wait_for_readers();
    held_depth = 1;
}

bool release_lists() {
    if (held_depth == 0) {
        return false;
    }
    if (--held_depth == 0) {
        // Every holder passed register_fork_handlers_and_lock, so the handlers' fate is known.
        readers_bypass.store(fork_handlers_registered, SNAG_NEEDED_ORDER(set_flag, release));
        lock::unlock_mutex(list_mutex);
    }
    return true;
}

list_reading::list_reading() {
    if (held_depth != 0) {
        return; // the holder reads directly
    }
    // Relaxed: this read only picks a path. A stale "set" is caught by the
    // re-check after the mark, a stale "clear" queues on the mutex.
    if (readers_bypass.load(lock::relaxed)) {
        reader_slot &slot = slot_of_this_thread();
        if (slot.marked.exchange(1, SNAG_NEEDED_ORDER(mark, seq_cst)) == 0) {
            if (readers_bypass.load(SNAG_NEEDED_ORDER(recheck, seq_cst))) {
                marked_slot_ = &slot.marked;
                return;
            }
            // Walked nothing: a late withdrawal only makes the holder wait.
            slot.marked.store(0, lock::release);
        } else {
            ++slot_shift;
        }
    }
    register_fork_handlers_and_lock();
    took_mutex_ = true;
}

list_reading::~list_reading() {
    if (marked_slot_ != nullptr) {
        marked_slot_->store(0, SNAG_NEEDED_ORDER(withdraw, release));
    } else if (took_mutex_) {
        lock::unlock_mutex(list_mutex);
    }
}

} // namespace snag_internal

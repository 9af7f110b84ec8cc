// SPDX-License-Identifier: MIT
// The lock of the process lists: an exclusive side for the thread that holds
// them, a shared side for lookups, and what fork() needs.
//
// Exclusive side. A plain C library mutex, statically initialised, and the
// holder's depth in a thread-local counter. The depth says "I hold the
// lists" with one thread-local read, makes the hold recursive without a
// recursive mutex counting it a second time, and dies with its thread: a
// thread that exits while holding the lists leaves them held for good, and a
// later thread, even one that gets the dead thread's thread pointer, starts
// at depth 0 and cannot release them. The depth is 64 bits wide: no process
// lives long enough to take the lists 2^64 times, so the hold cannot fail.
//
// Shared side. Readers announce themselves in a table of slots, one cache
// line each, chosen by hashing the thread pointer; they take no lock while
// no thread holds the lists ("readers_bypass" is set). A holder clears the
// flag and waits until every slot is empty; from then on a reader that
// arrives finds the flag clear and queues on the mutex instead. Readers
// queue on the mutex too when their slot is marked already (another reader
// hashes alike and is inside a walk), and while the flag has never been set:
// it is set once the fork handlers are registered, by the first lookup or
// hold of the process, and never if their registration fails.
//
// Why a reader and a holder never overlap. The reader marks its slot and
// then reads the flag; the holder clears the flag and then reads every slot.
// All four are sequentially consistent, so they fall in one total order:
//  - If the reader's mark comes before the holder's read of that slot, the
//    holder sees the mark and waits for it to go. The reader clears it with
//    a release store after its walk, and the holder's acquire read of the
//    empty slot orders the walk before anything the holder then writes.
//  - Otherwise the holder's clearing of the flag comes before the reader's
//    mark, hence before the reader's read of the flag, which therefore sees
//    it clear: the reader takes its mark back without reading the lists.
// Without the re-check of the flag after the mark, or with a mark that may
// pass the read of the flag (a plain store: a store buffer delays it), the
// second case lets the reader walk what the holder is changing. A reader that
// sees the flag set reads the lists as the last holder left them: that
// holder set the flag with a release store after its changes, and the
// reader's read of the flag is an acquire. The other steps are weaker on
// purpose: the reader's first read of the flag is relaxed, since it only
// chooses between two paths that are both safe (a stale "set" is caught by
// the re-check, a stale "clear" queues on the mutex), and the withdrawal of
// a mark that walked nothing and the first setting of the flag (no holder
// came before it) are release stores, whose late arrival only makes a holder
// or a reader wait longer.
//
// The orders. Each order that this argument needs is written
// SNAG_NEEDED_ORDER with the name of its step: the mark, the re-check, the
// withdrawal after a walk, the clearing of the flag, the holder's reads of
// the slots, the setting of the flag at release. The orders that are weaker
// on purpose are written plainly. The memory-model check
// (tests/process_lists/memory_model/) builds this very file on relacy, a
// checker of the C++ memory model, through lock_primitives.h: a holder and
// readers run in every interleaving up to a number of preemptions, each
// load returning every value that the model allows. The lock must pass as
// it is, and fail with each needed order made one step weaker (seq_cst to
// acquire, release or acq_rel; release to relaxed). A test on the machine
// meets such a fault only when the processor happens to reorder at the
// wrong moment; the check meets it in every run.
//
// No starvation. A holder waits only for the walks whose re-check of the
// flag came before it cleared the flag. While it waits, a slot may still be
// marked by a reader that read the flag set before it was cleared; that
// reader re-checks, finds the flag clear, takes its mark back without
// walking and queues on the mutex behind the holder. So each slot empties
// once the walks already under way end, after at most one further mark and
// withdrawal by each other thread.
//
// fork(). The handlers, registered before the first thread can take the
// mutex, hold the lists across fork() in the forking thread. The child has
// only that thread: it empties every slot (a reader of the parent may have
// been between its mark and its withdrawal) and gives up the level that the
// handler took, as the parent does, so that a hold of the forking thread
// survives at its depth. The mutex needs nothing more: the child's thread is
// the one that locked it. glibc forgets the handlers of a library that
// dlclose unloads (they are recorded with the library's __dso_handle), so
// the handlers never outlive the code.
#include "process_lists/list_lock.h"
#include "process_lists/lock_primitives.h"

#include <cstddef>
#include <cstdint>

namespace snag_internal {

namespace {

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
    if (readers_bypass.load(lock::relaxed)) {
        reader_slot &slot = slot_of_this_thread();
        if (slot.marked.exchange(1, SNAG_NEEDED_ORDER(mark, seq_cst)) == 0) {
            if (readers_bypass.load(SNAG_NEEDED_ORDER(recheck, seq_cst))) {
                marked_slot_ = &slot.marked;
                return;
            }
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

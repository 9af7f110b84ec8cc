// SPDX-License-Identifier: MIT
// The lock of the two process lists, as the library uses it inside.
//
// Holding the lists (et_list_lock, the registration functions) is exclusive
// and recursive for its holder. Reading them (error_message) is shared:
// readers run at the same time, never while another thread holds the lists,
// and a holder that looks a code up reads them directly. A reader takes no
// lock while no thread holds the lists, except the first readers of the
// process (until the fork handlers are registered) and a reader whose
// thread shares its slot with another reader at that moment: those queue on
// the mutex, one at a time.
#pragma once

#include "process_lists/lock_primitives.h"

namespace snag_internal {

// Takes the lists for the calling thread, or takes them once more if it
// holds them already. Cannot fail.
void hold_lists();

// Gives up one level of the caller's hold. False, and nothing changes, when
// the calling thread does not hold the lists.
bool release_lists();

// Keeps every other thread from holding the lists while it lives, so the
// lists may be walked; a walk and nothing else, no call back into the
// library, happens in its lifetime.
class [[nodiscard]] list_reading {
  public:
    list_reading();
    ~list_reading();
    list_reading(const list_reading &) = delete;
    list_reading &operator=(const list_reading &) = delete;

  private:
    lock::atomic<int> *marked_slot_ = nullptr; // set when reading beside other readers
    bool took_mutex_ = false;                  // set when reading under the mutex
};

} // namespace snag_internal

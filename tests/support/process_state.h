// SPDX-License-Identifier: MIT
// Restores the library's process-wide slots after a test, so that the tests
// of one binary also pass when they all run in one process.
#pragma once

#include <snag.h>

namespace snag_test {

class process_state {
  public:
    process_state()
        : static_list_(_et_list), dynamic_list_(_et_dynamic_list),
          translator_(set_snag_gettext(nullptr)) {
        set_snag_gettext(translator_);
    }
    ~process_state() {
        _et_list = static_list_;
        _et_dynamic_list = dynamic_list_;
        set_snag_gettext(translator_);
    }
    process_state(const process_state &) = delete;
    process_state &operator=(const process_state &) = delete;

  private:
    et_list *static_list_;
    et_list *dynamic_list_;
    translator_proc translator_;
};

// Links node at the head of list, as a program does with its own nodes.
inline void link_front(et_list *&list, et_list &node) {
    node.next = list;
    list = &node;
}

} // namespace snag_test

// SPDX-License-Identifier: MIT
// A caller-owned list that frees its nodes when the test ends.
#pragma once

#include <snag.h>

#include <cstddef>
#include <cstdint>

namespace snag_test {

class OwnedList {
  public:
    OwnedList() = default;
    ~OwnedList() { free_error_table(head); }
    OwnedList(const OwnedList &) = delete;
    OwnedList &operator=(const OwnedList &) = delete;

    // Same argument order as initialize_error_table_r: count, then base.
    template <std::size_t N>
    void add(const char *const (&messages)[N], std::int32_t count, error_code base) {
        initialize_error_table_r(&head, messages, count, base);
    }

    et_list *head = nullptr;
};

} // namespace snag_test

// SPDX-License-Identifier: MIT
// A caller-owned list that frees its nodes when the test ends.
#pragma once

#include <snag.h>

#include <cstddef>
#include <cstdint>

namespace snag_test {

class owned_list {
  public:
    owned_list() = default;
    ~owned_list() { free_error_table(head); }
    owned_list(const owned_list &) = delete;
    owned_list &operator=(const owned_list &) = delete;

    // Same argument order as initialize_error_table_r: count, then base.
    template <std::size_t N>
    void add(const char *const (&messages)[N], std::int32_t count, error_code base) {
        initialize_error_table_r(&head, messages, count, base);
    }

    et_list *head = nullptr;
};

} // namespace snag_test

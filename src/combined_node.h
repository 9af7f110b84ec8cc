// SPDX-License-Identifier: MIT
// A list node that carries its own table in the same allocation: one malloc,
// one free, and only the messages array stays the caller's.
#pragma once

#include <snag.h>

#include <cstdint>
#include <cstdlib>

namespace snag_internal {

struct combined_node {
    et_list node; // first, so the node's address is the allocation's
    error_table table;
};

// A detached node (next is null) whose table is filled from the arguments;
// null when out of memory. Release it with free().
inline et_list *new_combined_node(const char *const *messages, error_code base,
                                  std::int32_t count) {
    auto *combined = static_cast<combined_node *>(std::malloc(sizeof(combined_node)));
    if (combined == nullptr) {
        return nullptr;
    }
    combined->table = {messages, base, count};
    combined->node = {nullptr, &combined->table};
    return &combined->node;
}

} // namespace snag_internal

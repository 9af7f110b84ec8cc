// SPDX-License-Identifier: MIT
// initialize_error_table_r and free_error_table: building and freeing a list
// that the caller owns. Nodes are combined, so one free releases each.
#include "combined_node.h"

#include <snag.h>

#include <cstdint>
#include <cstdlib>

void initialize_error_table_r(et_list **head, const char *const *messages, std::int32_t count,
                              std::int64_t base) {
    // A table without texts would crash the first lookup that it covers.
    if (messages == nullptr) {
        return;
    }
    // Walk to the end, stopping early if the same array is already listed.
    et_list **end = head;
    for (; *end != nullptr; end = &(*end)->next) {
        if ((*end)->table->messages == messages) {
            return;
        }
    }
    // Out of memory leaves the list as it was; the caller is not told.
    if (et_list *node = snag_internal::new_combined_node(messages, base, count); node != nullptr) {
        *end = node;
    }
}

void free_error_table(et_list *list) {
    while (list != nullptr) {
        et_list *next = list->next;
        std::free(list);
        list = next;
    }
}

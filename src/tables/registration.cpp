// add_error_table, remove_error_table, add_to_error_table, init_error_table:
// the only writers of the dynamic list. Every new node goes to the head.
#include "combined_node.h"
#include "process_lists/list_lock.h"
#include "tables/trace.h"

#include <cerrno>
#include <cstdlib>

namespace {

using snag_internal::TableEvent;
using snag_internal::trace_table;

enum class Trace { on_request, never };

// Links a freshly allocated node at the head of the dynamic list.
int link_new_node(et_list *node, Trace trace) {
    snag_internal::hold_lists();
    node->next = _et_dynamic_list;
    _et_dynamic_list = node;
    if (trace == Trace::on_request) {
        snag_internal::init_debug_trace();
        trace_table(TableEvent::added, *node->table);
    }
    snag_internal::release_lists();
    return 0;
}

} // namespace

error_code add_error_table(const error_table *table) {
    auto *node = static_cast<et_list *>(std::malloc(sizeof(et_list)));
    if (node == nullptr) {
        return ENOMEM;
    }
    node->table = table;
    return link_new_node(node, Trace::on_request);
}

error_code remove_error_table(const error_table *table) {
    snag_internal::hold_lists();
    snag_internal::init_debug_trace();
    const error_code base = table->base;
    et_list **link = &_et_dynamic_list;
    while (*link != nullptr && (*link)->table->base != base) {
        link = &(*link)->next;
    }
    et_list *found = *link;
    if (found == nullptr) {
        trace_table(TableEvent::removal_failed, *table);
        snag_internal::release_lists();
        return ENOENT;
    }
    *link = found->next;
    // The record given may be the one embedded in this node (a combined node
    // is freed with its table): trace it first.
    trace_table(TableEvent::removed, *table);
    std::free(found);
    snag_internal::release_lists();
    return 0;
}

error_code add_to_error_table(et_list *node) {
    return add_error_table(node->table);
}

int init_error_table(const char *const *messages, int64_t base, int32_t count) {
    if (messages == nullptr || base == 0 || count == 0) {
        return 0;
    }
    et_list *node = snag_internal::new_combined_node(messages, base, count);
    if (node == nullptr) {
        return ENOMEM;
    }
    return link_new_node(node, Trace::never);
}

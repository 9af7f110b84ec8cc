// SPDX-License-Identifier: MIT
// add_error_table, remove_error_table, add_to_error_table, init_error_table:
// the only writers of the dynamic list. Every new node goes to the head.
//
// A null table, or one whose messages are null, is refused with EINVAL
// before anything changes: the next lookup of any table code would crash on
// the first, of the table's own codes on the second. snag.h marks these
// parameters nonnull for callers, but the library is built without those
// attributes (see src/CMakeLists.txt), so the compiler cannot drop these
// checks. Taking the list lock cannot fail: there is no lock error.
#include "combined_node.h"
#include "process_lists/list_lock.h"
#include "tables/trace.h"

#include <cerrno>
#include <cstdlib>

namespace {

using snag_internal::format_trace_line;
using snag_internal::table_event;
using snag_internal::trace_line;
using snag_internal::write_trace_line;

enum class trace_choice { on_request, never };

// Links a freshly allocated node at the head of the dynamic list.
int link_new_node(et_list *node, trace_choice trace) {
    if (trace == trace_choice::on_request) {
        snag_internal::init_debug_trace();
    }
    snag_internal::hold_lists();
    node->next = _et_dynamic_list;
    _et_dynamic_list = node;
    trace_line line;
    if (trace == trace_choice::on_request) {
        format_trace_line(line, table_event::added, *node->table);
    }
    snag_internal::release_lists();
    write_trace_line(line);
    return 0;
}

} // namespace

error_code add_error_table(const error_table *table) {
    if (table == nullptr || table->messages == nullptr) {
        return EINVAL;
    }
    auto *node = static_cast<et_list *>(std::malloc(sizeof(et_list)));
    if (node == nullptr) {
        return ENOMEM;
    }
    node->table = table;
    return link_new_node(node, trace_choice::on_request);
}

error_code remove_error_table(const error_table *table) {
    if (table == nullptr) {
        return EINVAL;
    }
    snag_internal::init_debug_trace();
    snag_internal::hold_lists();
    const error_code base = table->base;
    et_list **link = &_et_dynamic_list;
    while (*link != nullptr && (*link)->table->base != base) {
        link = &(*link)->next;
    }
    et_list *found = *link;
    const bool removed = found != nullptr;
    trace_line line;
    // The record given may be the one embedded in the node found (a combined
    // node is freed with its table): its line is made first.
    format_trace_line(line, removed ? table_event::removed : table_event::removal_failed, *table);
    if (removed) {
        *link = found->next;
        std::free(found);
    }
    snag_internal::release_lists();
    write_trace_line(line);
    return removed ? 0 : ENOENT;
}

error_code add_to_error_table(et_list *node) {
    if (node == nullptr) {
        return EINVAL;
    }
    return add_error_table(node->table);
}

// init_error_table is the registration for code that runs before main, such
// as a library's constructors: it neither reads the environment nor opens
// the trace file that early, and so writes no trace line. The first
// add_error_table or remove_error_table sets the trace up.
int init_error_table(const char *const *messages, int64_t base, int32_t count) {
    if (messages == nullptr || base == 0 || count == 0) {
        return 0;
    }
    et_list *node = snag_internal::new_combined_node(messages, base, count);
    if (node == nullptr) {
        return ENOMEM;
    }
    return link_new_node(node, trace_choice::never);
}

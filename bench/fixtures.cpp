// SPDX-License-Identifier: MIT
#include "fixtures.h"

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace bench {

// Builds the numbered tables and puts them in the process's dynamic list, the library's registry
// or a caller's list; two more classes redirect stderr and switch the locale. Each of these
// changes is undone by a destructor, so scopes must nest. The hand-linked nodes and
// registered_tables refer to the numbered_tables object itself, which must therefore outlive them.
numbered_tables::numbered_tables(int count)
    : messages_(static_cast<std::size_t>(count),
                message_array{"Disk full", "Device not ready", "Read-only medium", "Lost"}) {
    tables_.reserve(messages_.size());
    for (int i = 0; i < count; ++i) {
        tables_.push_back({messages_[static_cast<std::size_t>(i)].data(), error_code{i + 1} * 256,
                           static_cast<std::int32_t>(message_array{}.size())});
    }
}

hand_linked_dynamic_list::hand_linked_dynamic_list(const numbered_tables &tables)
    : nodes_(static_cast<std::size_t>(tables.size())), saved_(_et_dynamic_list) {
    et_list *next = nullptr;
    // Going backwards means each node's successor is already filled in. next ends as table 0's
    // node, or null when there are no tables.
    for (int i = tables.size() - 1; i >= 0; --i) {
        et_list &node = nodes_[static_cast<std::size_t>(i)];
        node = {next, &tables[i]};
        next = &node;
    }
    _et_dynamic_list = next;
}

hand_linked_dynamic_list::~hand_linked_dynamic_list() {
    _et_dynamic_list = saved_;
}

registered_tables::registered_tables(const numbered_tables &tables) : tables_(tables) {
    for (int i = tables.size() - 1; i >= 0; --i) {
        add_error_table(&tables[i]);
    }
}

registered_tables::~registered_tables() {
    for (int i = 0; i < tables_.size(); ++i) {
        remove_error_table(&tables_[i]);
    }
}

caller_owned_list::caller_owned_list(const numbered_tables &tables) {
    for (int i = 0; i < tables.size(); ++i) {
        initialize_error_table_r(&head_, tables[i].messages, tables[i].count, tables[i].base);
    }
}

caller_owned_list::~caller_owned_list() {
    free_error_table(head_);
}

stderr_to_dev_null::stderr_to_dev_null() : saved_(-1) {
    // Text buffered before the switch must still reach the old stderr.
    std::fflush(stderr);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0) {
        return;
    }
    // Stays -1 if /dev/null cannot be opened, and the destructor then leaves descriptor 2 alone.
    saved_ = dup(STDERR_FILENO);
    if (saved_ >= 0) {
        dup2(null, STDERR_FILENO);
    }
    close(null);
}

stderr_to_dev_null::~stderr_to_dev_null() {
    if (saved_ >= 0) {
        // Flushed while descriptor 2 still points at /dev/null, so that no leftover output appears
        // on the restored stderr.
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
}

// On failure setlocale returns null and leaves the locale as it was.
scoped_locale::scoped_locale(const char *name) : ok_(std::setlocale(LC_ALL, name) != nullptr) {}

scoped_locale::~scoped_locale() {
    std::setlocale(LC_ALL, "C");
}

} // namespace bench

// SPDX-License-Identifier: MIT
// The tables, lists and process settings that the benchmarks and the
// instruction counter set up, so that both measure exactly the same scene.
#pragma once

#include "codes.h"

#include <snag.h>

#include <array>
#include <vector>

namespace bench {

// A code of the table "demo", which no scene registers: what the fallback
// texts are timed and counted on.
inline constexpr error_code unregistered_code = snag_internal::base_of_name("demo") + 7;

// Tables with distinct identity bits: table i has base (i + 1) * 256, so none
// is a system code and each one is found only by its own codes. Each has a
// messages array of its own (lists keep one table per array); entry 0 of
// every table reads "Disk full".
class numbered_tables {
  public:
    explicit numbered_tables(int count);
    int size() const { return static_cast<int>(tables_.size()); }
    const error_table &operator[](int i) const { return tables_[static_cast<std::size_t>(i)]; }
    // A code with a message in the table that is searched last.
    error_code last_code() const { return tables_.back().base; }

  private:
    using message_array = std::array<const char *, 4>;
    std::vector<message_array> messages_;
    std::vector<error_table> tables_;
};

// Makes _et_dynamic_list a list of the tables, linked by hand, table 0 at
// the head and the last table the last node; restores the list when
// destroyed.
class hand_linked_dynamic_list {
  public:
    explicit hand_linked_dynamic_list(const numbered_tables &tables);
    ~hand_linked_dynamic_list();
    hand_linked_dynamic_list(const hand_linked_dynamic_list &) = delete;
    hand_linked_dynamic_list &operator=(const hand_linked_dynamic_list &) = delete;

  private:
    std::vector<et_list> nodes_;
    et_list *saved_;
};

// Registers the tables with add_error_table, the last table first, so that
// it ends up as the last node; removes them again when destroyed.
class registered_tables {
  public:
    explicit registered_tables(const numbered_tables &tables);
    ~registered_tables();
    registered_tables(const registered_tables &) = delete;
    registered_tables &operator=(const registered_tables &) = delete;

  private:
    const numbered_tables &tables_;
};

// A list that the caller owns, built with initialize_error_table_r in table
// order, so that the last table is the last node; freed when destroyed.
class caller_owned_list {
  public:
    explicit caller_owned_list(const numbered_tables &tables);
    ~caller_owned_list();
    caller_owned_list(const caller_owned_list &) = delete;
    caller_owned_list &operator=(const caller_owned_list &) = delete;
    const et_list *head() const { return head_; }

  private:
    et_list *head_ = nullptr;
};

// Points file descriptor 2 at /dev/null while alive.
class stderr_to_dev_null {
  public:
    stderr_to_dev_null();
    ~stderr_to_dev_null();
    stderr_to_dev_null(const stderr_to_dev_null &) = delete;
    stderr_to_dev_null &operator=(const stderr_to_dev_null &) = delete;
    bool ok() const { return saved_ >= 0; }

  private:
    int saved_;
};

// Switches every locale category to name while alive, then back to "C".
class scoped_locale {
  public:
    explicit scoped_locale(const char *name);
    ~scoped_locale();
    scoped_locale(const scoped_locale &) = delete;
    scoped_locale &operator=(const scoped_locale &) = delete;
    bool ok() const { return ok_; }

  private:
    bool ok_;
};

// The line that the reporter benchmarks write: "copy: Disk full while
// writing out.dat".
inline constexpr const char *report_origin = "copy";
inline constexpr const char *report_format = "while writing %s";
inline constexpr const char *report_argument = "out.dat";

} // namespace bench

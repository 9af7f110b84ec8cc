// SPDX-License-Identifier: MIT
// The tables, lists and process settings that the benchmarks and the
// instruction counter set up, so that both measure exactly the same scene.
#pragma once

#include "table_base.h"

#include <snag.h>

#include <array>
#include <vector>

namespace bench {

// A code of the table "demo", which no scene registers: what the fallback
// texts are timed and counted on.
inline constexpr error_code unregistered_code = snag_test::base_of("demo") + 7;

// Tables with distinct identity bits: table i has base (i + 1) * 256, so none
// is a system code and each one is found only by its own codes. Each has a
// messages array of its own (lists keep one table per array); entry 0 of
// every table reads "Disk full".
class NumberedTables {
  public:
    explicit NumberedTables(int count);
    int size() const { return static_cast<int>(tables_.size()); }
    const error_table &operator[](int i) const { return tables_[static_cast<std::size_t>(i)]; }
    // A code with a message in the table that is searched last.
    error_code last_code() const { return tables_.back().base; }

  private:
    using Messages = std::array<const char *, 4>;
    std::vector<Messages> messages_;
    std::vector<error_table> tables_;
};

// Makes _et_dynamic_list a list of the tables, linked by hand, table 0 at
// the head and the last table the last node; restores the list when
// destroyed.
class HandLinkedDynamicList {
  public:
    explicit HandLinkedDynamicList(const NumberedTables &tables);
    ~HandLinkedDynamicList();
    HandLinkedDynamicList(const HandLinkedDynamicList &) = delete;
    HandLinkedDynamicList &operator=(const HandLinkedDynamicList &) = delete;

  private:
    std::vector<et_list> nodes_;
    et_list *saved_;
};

// Registers the tables with add_error_table, the last table first, so that
// it ends up as the last node; removes them again when destroyed.
class RegisteredTables {
  public:
    explicit RegisteredTables(const NumberedTables &tables);
    ~RegisteredTables();
    RegisteredTables(const RegisteredTables &) = delete;
    RegisteredTables &operator=(const RegisteredTables &) = delete;

  private:
    const NumberedTables &tables_;
};

// A list that the caller owns, built with initialize_error_table_r in table
// order, so that the last table is the last node; freed when destroyed.
class CallerList {
  public:
    explicit CallerList(const NumberedTables &tables);
    ~CallerList();
    CallerList(const CallerList &) = delete;
    CallerList &operator=(const CallerList &) = delete;
    const et_list *head() const { return head_; }

  private:
    et_list *head_ = nullptr;
};

// Points file descriptor 2 at /dev/null while alive.
class StderrToDevNull {
  public:
    StderrToDevNull();
    ~StderrToDevNull();
    StderrToDevNull(const StderrToDevNull &) = delete;
    StderrToDevNull &operator=(const StderrToDevNull &) = delete;
    bool ok() const { return saved_ >= 0; }

  private:
    int saved_;
};

// Switches every locale category to name while alive, then back to "C".
class ProgramLocale {
  public:
    explicit ProgramLocale(const char *name);
    ~ProgramLocale();
    ProgramLocale(const ProgramLocale &) = delete;
    ProgramLocale &operator=(const ProgramLocale &) = delete;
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

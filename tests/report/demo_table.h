// SPDX-License-Identifier: MIT
// The table "demo" that the report tests link into _et_list.
#pragma once

#include "codes.h"
#include "process_state.h"

#include <snag.h>

#include <cstddef>
#include <string>

namespace report_test {

inline constexpr error_code demo = snag_internal::base_of_name("demo");
inline constexpr error_code disk_full = demo + 0;
inline constexpr error_code long_message = demo + 1;
inline constexpr error_code beyond_the_table = demo + 7;

inline constexpr char disk_full_text[] = "Disk full";

// Longer than any stack buffer of a few KiB.
inline constexpr std::size_t over_long = 10000;

inline const std::string &long_message_text() {
    static const std::string text(over_long / 2, 'm');
    return text;
}

// Links the table for its lifetime.
class demo_table {
  public:
    demo_table() { snag_test::link_front(_et_list, node_); }

  private:
    snag_test::process_state saved_;
    const char *const messages_[2] = {disk_full_text, long_message_text().c_str()};
    const error_table table_{messages_, demo, 2};
    et_list node_{nullptr, &table_};
};

} // namespace report_test

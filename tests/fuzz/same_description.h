// SPDX-License-Identifier: MIT
// Whether two descriptions say the same, field by field: what a round trip
// through a description's written forms must keep.
#pragma once

#include "description.h"

#include <cstddef>

namespace snag_fuzz {

inline bool same_description(const snag_tools::table_description &a,
                             const snag_tools::table_description &b) {
    if (a.table != b.table || a.base != b.base || a.prefix != b.prefix ||
        a.entries.size() != b.entries.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.entries.size(); ++i) {
        if (a.entries[i].identifier != b.entries[i].identifier ||
            a.entries[i].text != b.entries[i].text || a.entries[i].help != b.entries[i].help) {
            return false;
        }
    }
    return true;
}

} // namespace snag_fuzz

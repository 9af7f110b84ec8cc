// SPDX-License-Identifier: MIT
#include "escapes.h"

namespace snag_tools {

// Returns a string literal or null, so callers test the result and never free it.
const char *common_escape(char c) {
    switch (c) {
    case '"':
        return "\\\"";
    case '\\':
        return "\\\\";
    case '\n':
        return "\\n";
    case '\t':
        return "\\t";
    default:
        return nullptr;
    }
}

} // namespace snag_tools

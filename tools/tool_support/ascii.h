// SPDX-License-Identifier: MIT
// ASCII case, the same in every locale: for identifiers and search words.
#pragma once

#include <string>

namespace snag_tools {

// text with A-Z made a-z; every other byte as it is.
inline std::string ascii_lower(std::string text) {
    for (char &c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

} // namespace snag_tools

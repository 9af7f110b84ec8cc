// SPDX-License-Identifier: MIT
// Cutting text into lines; see lines.h.
#include "lines.h"

#include <algorithm>

namespace snag_test {

// Cuts text after each newline; lines_of() builds on the same cut and then strips the newlines, so
// both agree on where lines end.
std::vector<std::string> whole_lines_of(const std::string &text) {
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        // For "ab\nc" end is first 3, then npos is capped at 3 and end becomes 4.
        const std::size_t end = std::min(text.find('\n', start), text.size() - 1) + 1;
        lines.push_back(text.substr(start, end - start));
        start = end;
    }
    return lines;
}

std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> lines = whole_lines_of(text);
    for (std::string &line : lines) {
        if (!line.empty() && line.back() == '\n') {
            line.pop_back();
        }
    }
    return lines;
}

} // namespace snag_test

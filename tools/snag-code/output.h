// SPDX-License-Identifier: MIT
// snag-code's lines: tab-separated fields, or one JSON object per line.
#pragma once

#include "explanation.h"

#include <string>

namespace snag_tools {

// code, table, offset, name or "-", text; a text's tabs, line ends and other
// unprintable bytes escaped as \xNN, and backslashes doubled, so that every
// line has exactly these five fields.
std::string tab_line(const code_explanation &explanation);

// {"code":...,"table":...,"offset":...,"name":... or null,"text":...}
std::string json_line(const code_explanation &explanation);

// A table name's base, in the same two forms.
std::string base_tab_line(const std::string &name, error_code base);
std::string base_json_line(const std::string &name, error_code base);

} // namespace snag_tools

// SPDX-License-Identifier: MIT
// snag-code's lines: tab-separated fields, or one JSON object per line.
#pragma once

#include "explanation.h"

#include <string>

namespace snag_tools {

// code, table, offset, name or "-", text; a text's tabs, line ends and other
// unprintable bytes escaped as \xNN, and backslashes doubled, so that every
// line has exactly these five fields, and a sixth, the file, when several
// tables share the code's identity (escaped in the same way).
std::string tab_line(const code_explanation &explanation);

// {"code":...,"table":...,"offset":...,"name":... or null,"text":...}, and
// "file":... when several tables share the code's identity.
std::string json_line(const code_explanation &explanation);

// A table name's base, in the same two forms.
std::string base_tab_line(const std::string &name, error_code base);
std::string base_json_line(const std::string &name, error_code base);

// One table of a set that shares an identity: the identity in hexadecimal,
// the table and its file; in JSON {"identity":...,"hex":...,"table":...,
// "file":...}.
std::string shared_tab_line(error_code identity, const known_table &known);
std::string shared_json_line(error_code identity, const known_table &known);

} // namespace snag_tools

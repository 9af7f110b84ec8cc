// SPDX-License-Identifier: MIT
// snag-code's lines: tab-separated fields, or one JSON object per line.
#pragma once

#include "explanation.h"

#include <cstdint>
#include <string>
#include <vector>

namespace snag_tools {

// code, table, offset, name or "-", text; a text's tabs, line ends and other
// unprintable bytes escaped as \xNN, and backslashes doubled, so that every
// line has exactly these five fields, and a sixth, the file, when several
// tables share the code's identity (escaped in the same way).
std::string tab_line(const code_explanation &explanation);

// {"code":...,"table":...,"offset":...,"name":... or null,"text":...}, with
// with_help "help":... when the entry has help, and "file":... when several
// tables share the code's identity.
std::string json_line(const code_explanation &explanation, bool with_help);

// The lines of the code's help, each after start ("    " below a tab line,
// "-- " in an annotated input) and ending in a line end; none without help.
std::string help_block(const code_explanation &explanation, std::string_view start);

// A table name's base, in the same two forms.
std::string base_tab_line(const std::string &name, error_code base);
std::string base_json_line(const std::string &name, error_code base);

// One table of a set that shares an identity: the identity in hexadecimal,
// the table and its file; in JSON {"identity":...,"hex":...,"table":...,
// "file":...}.
std::string shared_tab_line(error_code identity, const known_table &known);
std::string shared_json_line(error_code identity, const known_table &known);

// What --annotate puts right after a code: " [copy COPY_DISK_FULL: Disk
// full]"; when several tables share the code's identity, each one's
// explanation with its file in parentheses, separated by " | ". Texts and
// files are escaped as in the tab form.
std::string annotation(const std::vector<code_explanation> &explanations);

// Where a code was found: the input as named ("-" for standard input), its
// line from 1 and the offset of the code's first byte in that line from 0.
struct input_place {
    std::string input;
    std::uint64_t line;
    std::uint64_t byte;
};

// json_line of a code found in an input: {"input":...,"line":...,"byte":...,
// then the members of json_line.
std::string json_line_at(const input_place &place, const code_explanation &explanation,
                         bool with_help);

} // namespace snag_tools

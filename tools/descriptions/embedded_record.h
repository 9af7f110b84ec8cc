// SPDX-License-Identifier: MIT
// The record of a table's description that generated code leaves in the
// binary it is linked into, for snag-code to read back: a header line that
// names the format and its version, then the description in the normalised
// form of a .errors file, so that the same parser reads both; help lines
// are written "#> ...", a comment to readers that know no help, and read
// back as "> ...". Records carry
// no NUL byte; the linker puts those of every table in one section, where
// compilers may pad them with NUL bytes.
#pragma once

#include "description.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace snag_tools {

// The section's name: a C identifier, so that linkers also define
// __start_ and __stop_ symbols around it.
extern const char *const record_section;

// The description as a .errors file: the table line, the prefix line if
// any, one line per entry with its message escaped, followed by its help
// lines; parse_description reads it back as the same description.
std::string normalised_description(const table_description &description);

// The header line, then the normalised description.
std::string description_record(const table_description &description);

// The records in the bytes of a section: the runs of bytes between NULs.
std::vector<std::string_view> records_in_section(std::string_view bytes);

// The description in a record, or nothing for a record of another version
// of the format. Throws description_error, its lines counted from the
// header's, when the record is not one or does not parse.
std::optional<table_description> description_of_record(std::string_view record);

} // namespace snag_tools

// SPDX-License-Identifier: MIT
// Table names as descriptions and the tools' command lines give them. The
// rules from a name to its base and back are the library's own
// (codes.h, target snag_codes: snag_internal::base_of_name).
#pragma once

#include <snag.h>

#include <optional>
#include <string>
#include <string_view>

namespace snag_tools {

// What is wrong with name as a table name, or nothing when it is one.
std::optional<std::string> table_name_problem(std::string_view name);

// The name that the bits 8..31 of a code show.
std::string table_name_of(error_code code);

} // namespace snag_tools

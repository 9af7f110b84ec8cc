// SPDX-License-Identifier: MIT
// What a description may use as a prefix or an identifier. What the
// generated code needs beyond this is snag-gen's (tools/snag-gen/c_names.h).
#pragma once

#include <string_view>

namespace snag_tools {

// [A-Za-z_][A-Za-z0-9_]*
bool is_c_identifier(std::string_view name);

} // namespace snag_tools

// SPDX-License-Identifier: MIT
// Message texts written back as string literals that hold exactly their bytes.
#pragma once

#include <string>
#include <string_view>

namespace snag_tools {

// A C and C++ string literal in plain ASCII: every byte outside printable
// ASCII as a three-digit octal escape (which, unlike a hex escape, never
// takes in the characters after it), and every '?' that follows a '?'
// escaped, so that no trigraph forms.
std::string c_string_literal(std::string_view bytes);

// A PO file string: UTF-8 stays as it is, control characters are escaped.
std::string po_string(std::string_view bytes);

} // namespace snag_tools

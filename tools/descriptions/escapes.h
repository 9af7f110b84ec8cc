// SPDX-License-Identifier: MIT
// The escapes that a message takes in a description, and that C string
// literals and PO strings take the same way.
#pragma once

namespace snag_tools {

// The escape of a quote, a backslash, a line end or a tab; null for any
// other character.
const char *common_escape(char c);

} // namespace snag_tools

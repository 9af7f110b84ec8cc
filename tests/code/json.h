// SPDX-License-Identifier: MIT
// snag-code's JSON lines as a parser of a log pipeline reads them: through
// an independent parser, which refuses any line that is not valid JSON in
// valid UTF-8; then as the one flat object of strings, integers and null
// that each line must be.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <variant>

namespace snag_test {

using json_value = std::variant<std::nullptr_t, long long, std::string>;

// The members of the object that is the whole of text, or nothing when text
// is not one, is not flat, or names a member twice.
std::optional<std::map<std::string, json_value>> parse_flat_object(const std::string &text);

// The text of a member, or "<not text>" when it is a number or null.
std::string text_of(const json_value &value);

} // namespace snag_test

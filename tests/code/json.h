// SPDX-License-Identifier: MIT
// Just enough of JSON to read snag-code's lines: one flat object of strings,
// integers and null, as a parser of a log pipeline would see it.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <variant>

namespace snag_test {

using json_value = std::variant<std::nullptr_t, long long, std::string>;

// The members of the object that is the whole of text, or nothing when text
// is not one.
std::optional<std::map<std::string, json_value>> parse_flat_object(const std::string &text);

} // namespace snag_test

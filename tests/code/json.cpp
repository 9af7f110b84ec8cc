// SPDX-License-Identifier: MIT
#include "json.h"

#include <nlohmann/json.hpp>

#include <set>

namespace snag_test {

// Parses text as JSON while a callback notes repeated top-level keys, then copies the members into
// a map of variants. Any failure along the way gives nullopt rather than a partial map.
std::optional<std::map<std::string, json_value>> parse_flat_object(const std::string &text) {
    // The parser keeps the last of two members of one name: a callback sees
    // every key as it is read.
    bool twice = false;
    std::set<std::string> keys;
    const nlohmann::json::parser_callback_t each =
        [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json &parsed) {
            // insert() reports false for a key already seen. Depth 1 limits this to the outer
            // object's own keys.
            if (event == nlohmann::json::parse_event_t::key && depth == 1 &&
                !keys.insert(parsed.get<std::string>()).second) {
                twice = true;
            }
            return true;
        };
    // With false, invalid text gives a discarded value instead of an exception.
    const nlohmann::json object = nlohmann::json::parse(text, each, false);
    if (object.is_discarded() || !object.is_object() || twice) {
        return std::nullopt;
    }
    std::map<std::string, json_value> members;
    for (const auto &[key, value] : object.items()) {
        if (value.is_null()) {
            members.emplace(key, nullptr);
        } else if (value.is_number_integer()) {
            members.emplace(key, value.get<long long>());
        } else if (value.is_string()) {
            members.emplace(key, value.get<std::string>());
        } else {
            // Fractions, booleans, arrays and nested objects refuse the whole text.
            return std::nullopt;
        }
    }
    return members;
}

std::string text_of(const json_value &value) {
    return std::holds_alternative<std::string>(value) ? std::get<std::string>(value) : "<not text>";
}

} // namespace snag_test

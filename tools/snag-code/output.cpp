// SPDX-License-Identifier: MIT
#include "output.h"

#include "shown.h"

#include <cstdio>

namespace snag_tools {

namespace {

std::string json_string(const std::string &text) {
    std::string json = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if (byte < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04X", byte);
            json += escape;
        } else {
            json += c;
        }
    }
    return json + "\"";
}

std::string hex(error_code code) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(code));
    return text;
}

} // namespace

std::string tab_line(const code_explanation &explanation) {
    return std::to_string(explanation.code) + "\t" + explanation.table + "\t" +
           std::to_string(explanation.offset) + "\t" + explanation.name.value_or("-") + "\t" +
           shown(explanation.text) + "\n";
}

std::string json_line(const code_explanation &explanation) {
    return "{\"code\":" + std::to_string(explanation.code) +
           ",\"table\":" + json_string(explanation.table) +
           ",\"offset\":" + std::to_string(explanation.offset) +
           ",\"name\":" + (explanation.name ? json_string(*explanation.name) : "null") +
           ",\"text\":" + json_string(explanation.text) + "}\n";
}

std::string base_tab_line(const std::string &name, error_code base) {
    return name + "\t" + std::to_string(base) + "\t" + hex(base) + "\n";
}

// The hexadecimal form is a string, since JSON numbers are decimal only.
std::string base_json_line(const std::string &name, error_code base) {
    return "{\"name\":" + json_string(name) + ",\"base\":" + std::to_string(base) +
           ",\"hex\":" + json_string(hex(base)) + "}\n";
}

} // namespace snag_tools

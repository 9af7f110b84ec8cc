// SPDX-License-Identifier: MIT
#include "output.h"

#include "description.h"
#include "hex.h"
#include "shown.h"
#include "utf8.h"

#include <cstdio>
#include <string_view>

namespace snag_tools {

namespace {

// Every JSON string is valid UTF-8: a byte that is not part of well-formed
// UTF-8 is written as the tab form writes it, the text \xNN; controls, DEL
// and the C1 controls as \u escapes, which keep their values. In a file
// name, which may hold any bytes, a backslash is the text \\, as in the tab
// form, or the byte 0xFF and the four characters \xFF would be one string;
// texts and names are UTF-8 (the parser takes nothing else) and stay as
// they are.
std::string json_string(std::string_view text, bool file_name = false) {
    std::string json = "\"";
    char escape[8];
    while (!text.empty()) {
        const auto byte = static_cast<unsigned char>(text.front());
        char32_t point = byte;
        std::size_t length = 1;
        if (byte >= 0x80 && (length = utf8_sequence_at(text, point)) == 0) {
            std::snprintf(escape, sizeof escape, "\\\\x%02X", byte);
            json += escape;
            text.remove_prefix(1);
            continue;
        }
        if (point == '"' || point == '\\') {
            json += point == '\\' && file_name ? "\\\\\\" : "\\";
            json += static_cast<char>(point);
        } else if (point < 0x20 || (point >= 0x7F && point < 0xA0)) {
            std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(point));
            json += escape;
        } else {
            json.append(text.substr(0, length));
        }
        text.remove_prefix(length);
    }
    return json + "\"";
}

std::string json_file(std::string_view name) {
    return json_string(name, true);
}

} // namespace

std::string tab_line(const code_explanation &explanation) {
    return std::to_string(explanation.code) + "\t" + explanation.table + "\t" +
           std::to_string(explanation.offset) + "\t" + explanation.name.value_or("-") + "\t" +
           shown(explanation.text) + (explanation.file ? "\t" + shown(*explanation.file) : "") +
           "\n";
}

std::string json_line(const code_explanation &explanation, bool with_help) {
    return "{\"code\":" + std::to_string(explanation.code) +
           ",\"table\":" + json_string(explanation.table) +
           ",\"offset\":" + std::to_string(explanation.offset) +
           ",\"name\":" + (explanation.name ? json_string(*explanation.name) : "null") +
           ",\"text\":" + json_string(explanation.text) +
           (with_help && !explanation.help.empty() ? ",\"help\":" + json_string(explanation.help)
                                                   : "") +
           (explanation.file ? ",\"file\":" + json_file(*explanation.file) : "") + "}\n";
}

std::string help_block(const code_explanation &explanation, std::string_view start) {
    std::string block;
    for (const std::string_view line : help_lines(explanation.help)) {
        block.append(start).append(line) += '\n';
    }
    return block;
}

std::string base_tab_line(const std::string &name, error_code base) {
    return name + "\t" + std::to_string(base) + "\t" + hex(base) + "\n";
}

std::string base_json_line(const std::string &name, error_code base) {
    return "{\"name\":" + json_string(name) + ",\"base\":" + std::to_string(base) +
           ",\"hex\":" + json_string(hex(base)) + "}\n";
}

std::string shared_tab_line(error_code identity, const known_table &known) {
    return hex(identity) + "\t" + known.description.table + "\t" + shown(known.file) + "\n";
}

std::string shared_json_line(error_code identity, const known_table &known) {
    return "{\"identity\":" + std::to_string(identity) + ",\"hex\":" + json_string(hex(identity)) +
           ",\"table\":" + json_string(known.description.table) +
           ",\"file\":" + json_file(known.file) + "}\n";
}

std::string annotation(const std::vector<code_explanation> &explanations) {
    std::string text = " [";
    for (const code_explanation &explanation : explanations) {
        if (&explanation != &explanations.front()) {
            text += " | ";
        }
        text += explanation.table + " " + explanation.name.value_or("-") + ": " +
                shown(explanation.text) +
                (explanation.file ? " (" + shown(*explanation.file) + ")" : "");
    }
    return text + "]";
}

std::string json_line_at(const input_place &place, const code_explanation &explanation,
                         bool with_help) {
    // json_line's members follow the place's, in the same object.
    return "{\"input\":" + json_file(place.input) + ",\"line\":" + std::to_string(place.line) +
           ",\"byte\":" + std::to_string(place.byte) + "," +
           json_line(explanation, with_help).substr(1);
}

} // namespace snag_tools

// SPDX-License-Identifier: MIT
#include "embedded_record.h"

#include "escapes.h"

namespace snag_tools {

namespace {

// A comment to the parser, so a record is a description file as it is,
// once its help lines are uncovered.
constexpr std::string_view header_start = "# snag table description ";
// The version must equal the whole rest of the header line, so a header ending in "12" is not
// taken for version 1.
constexpr std::string_view format_version = "1";

std::string escaped_message(std::string_view text) {
    std::string escaped = "\"";
    for (const char c : text) {
        if (const char *escape = common_escape(c)) {
            escaped += escape;
        } else {
            escaped += c;
        }
    }
    return escaped + "\"";
}

// Readers of the first format skip comments, so a help line goes in the
// record behind a '#': old readers take the record for the same description
// without the help, and no newer format needs announcing.
constexpr std::string_view help_in_record = "#";

// The description, each help line after the given start.
std::string description_lines(const table_description &description, std::string_view help_start) {
    std::string text = "table " + description.table + "\n";
    if (!description.prefix.empty()) {
        text += "prefix " + description.prefix + "\n";
    }
    for (const description_entry &entry : description.entries) {
        text += entry.identifier + " " + escaped_message(entry.text) + "\n";
        for (const std::string_view line : help_lines(entry.help)) {
            text += std::string(help_start) + ">" + (line.empty() ? "" : " ") + std::string(line) +
                    "\n";
        }
    }
    return text;
}

// The record as a description file: its help lines out of their comments.
std::string help_uncovered(std::string_view record) {
    std::string text;
    text.reserve(record.size());
    while (!record.empty()) {
        const std::size_t end = record.find('\n');
        std::string_view line = record.substr(0, end == std::string_view::npos ? end : end + 1);
        record.remove_prefix(line.size());
        if (line.starts_with(help_in_record) &&
            line.substr(help_in_record.size()).starts_with('>')) {
            line.remove_prefix(help_in_record.size());
        }
        text += line;
    }
    return text;
}

} // namespace

const char *const record_section = "snag_descriptions";

std::string normalised_description(const table_description &description) {
    return description_lines(description, "");
}

std::string description_record(const table_description &description) {
    return std::string(header_start) + std::string(format_version) + "\n" +
           description_lines(description, help_in_record);
}

std::vector<std::string_view> records_in_section(std::string_view bytes) {
    std::vector<std::string_view> records;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\0');
        // Without a NUL, end is npos and substr takes all that is left. The views point into
        // bytes, so its storage must outlive them.
        const std::string_view record = bytes.substr(0, end);
        // Padding makes empty runs, which are dropped: "A\0\0B" gives A and B.
        if (!record.empty()) {
            records.push_back(record);
        }
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    }
    return records;
}

std::optional<table_description> description_of_record(std::string_view record) {
    const std::string_view header = record.substr(0, record.find('\n'));
    if (header.substr(0, header_start.size()) != header_start) {
        throw description_error(1, "not a table description");
    }
    if (header.substr(header_start.size()) != format_version) {
        return std::nullopt;
    }
    return parse_description(help_uncovered(record));
}

} // namespace snag_tools

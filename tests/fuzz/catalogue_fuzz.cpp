// SPDX-License-Identifier: MIT
// snag-code's catalogue and both of its output forms on any descriptions
// (every one that the parser accepts) from files of any name: the tables of
// one identity, codes of known, shared and undescribed tables, searches;
// every tab line has its fields and no byte that could act on a terminal,
// every JSON line is valid JSON in UTF-8 (an independent parser reads it)
// and gives back what was explained.
#include "catalogue.h"
#include "codes.h"
#include "embedded_record.h"
#include "explanation.h"
#include "fuzz_check.h"
#include "fuzz_input.h"
#include "output.h"
#include "utf8.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace snag_tools;

constexpr std::string_view identifier_characters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_";

std::string name_from(snag_fuzz::fuzz_input &input, std::string_view characters,
                      unsigned max_length) {
    std::string name;
    for (unsigned length = 1 + input.choice(max_length); length > 0; --length) {
        name += characters[input.choice(static_cast<unsigned>(characters.size()))];
    }
    return name;
}

// A description as the parser gives it, or nothing when it refuses the one
// the input makes.
std::optional<table_description> description_from(snag_fuzz::fuzz_input &input) {
    table_description made;
    made.table = name_from(input, snag_internal::name_alphabet, 4);
    made.base = snag_internal::base_of_name(made.table);
    if (input.choice(2) == 0) {
        made.prefix = name_from(input, identifier_characters, 4) + "_";
    }
    for (unsigned entries = input.choice(5); entries > 0; --entries) {
        description_entry entry{};
        entry.identifier = name_from(input, identifier_characters, 8);
        entry.text = input.text(48);
        if (input.choice(2) == 0) {
            entry.help = input.text(48);
        }
        made.entries.push_back(std::move(entry));
    }
    try {
        return parse_description(normalised_description(made));
    } catch (const description_error &) {
        return std::nullopt;
    }
}

// A tab line: one line, of its fields, with nothing unprintable but tabs.
void check_tab_line(const std::string &line, std::size_t min_fields, std::size_t max_fields) {
    FUZZ_CHECK(!line.empty() && line.back() == '\n');
    std::size_t fields = 1;
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        const auto byte = static_cast<unsigned char>(line[i]);
        FUZZ_CHECK(byte >= 0x20 || byte == '\t');
        FUZZ_CHECK(byte != 0x7F);
        fields += line[i] == '\t' ? 1U : 0U;
    }
    FUZZ_CHECK(fields >= min_fields && fields <= max_fields);
}

nlohmann::json json_of(const std::string &line) {
    FUZZ_CHECK(!line.empty() && line.back() == '\n');
    const std::string object = line.substr(0, line.size() - 1);
    FUZZ_CHECK(object.find('\n') == std::string::npos);
    const nlohmann::json parsed = nlohmann::json::parse(object, nullptr, false);
    FUZZ_CHECK(!parsed.is_discarded() && parsed.is_object());
    return parsed;
}

void check_explanation(const code_explanation &explanation) {
    check_tab_line(tab_line(explanation), 5, 6);
    // Help lines go to a terminal as they are: the parser lets no control
    // byte but the tab through.
    const std::string help = help_block(explanation, "    ");
    FUZZ_CHECK(help.empty() == explanation.help.empty());
    for (std::size_t start = 0; start < help.size();) {
        const std::size_t end = help.find('\n', start);
        FUZZ_CHECK(end != std::string::npos && help.compare(start, 4, "    ") == 0);
        check_tab_line(help.substr(start, end + 1 - start), 1, 1 + help.size());
        start = end + 1;
    }
    FUZZ_CHECK(!json_of(json_line(explanation, false)).contains("help"));
    const nlohmann::json json = json_of(json_line(explanation, true));
    FUZZ_CHECK(json.contains("help") == !explanation.help.empty());
    if (!explanation.help.empty()) {
        FUZZ_CHECK(json.at("help").get<std::string>() == explanation.help);
    }
    FUZZ_CHECK(json.at("code").get<error_code>() == explanation.code);
    FUZZ_CHECK(json.at("offset").get<int>() == explanation.offset);
    FUZZ_CHECK(json.at("table").get<std::string>() == explanation.table);
    FUZZ_CHECK(json.at("name").is_null() == !explanation.name);
    // The parser takes only UTF-8 texts, and those come back as they are.
    FUZZ_CHECK(json.at("text").get<std::string>() == explanation.text);
    FUZZ_CHECK(json.contains("file") == explanation.file.has_value());
    // A file name in UTF-8 comes back with its backslashes doubled, as the
    // tab form shows them.
    if (explanation.file && is_valid_utf8(*explanation.file)) {
        std::string doubled;
        for (const char c : *explanation.file) {
            doubled += c == '\\' ? std::string(2, c) : std::string(1, c);
        }
        FUZZ_CHECK(json.at("file").get<std::string>() == doubled);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    snag_fuzz::fuzz_input input(data, size);
    table_catalogue catalogue;
    for (unsigned files = input.choice(8); files > 0; --files) {
        const std::string origin = input.text(24);
        if (auto description = description_from(input)) {
            catalogue.add_description(std::move(*description), origin);
        }
    }
    std::vector<error_code> codes;
    for (unsigned count = input.choice(6); count > 0; --count) {
        const auto &tables = catalogue.tables();
        if (!tables.empty() && input.choice(2) == 0) {
            // A known table's code, or one of another table of its identity.
            const error_code base =
                tables[input.choice(static_cast<unsigned>(tables.size()))].description.base;
            codes.push_back(base + input.byte() +
                            (input.choice(2) == 0 ? 0 : error_code{input.byte()} << 32) +
                            (input.choice(2) == 0 ? 0 : error_code{1 + input.choice(63)} << 26));
        } else {
            codes.push_back(input.take<error_code>());
        }
    }
    for (const error_code code : codes) {
        const std::vector<code_explanation> explanations = explain(code, catalogue);
        FUZZ_CHECK(!explanations.empty());
        for (const code_explanation &explanation : explanations) {
            FUZZ_CHECK(explanation.code == code);
            check_explanation(explanation);
        }
    }
    for (const std::string &warning : borrowed_identity_warnings(codes, catalogue)) {
        FUZZ_CHECK(warning.rfind("code ", 0) == 0);
    }
    catalogue.shared_identity_warnings();
    for (const auto &tables : catalogue.shared_identities()) {
        FUZZ_CHECK(tables.size() > 1);
        const error_code identity = snag_internal::identity_of(tables.front()->description.base);
        for (const known_table *known : tables) {
            FUZZ_CHECK(snag_internal::identity_of(known->description.base) == identity);
            check_tab_line(shared_tab_line(identity, *known), 3, 3);
            const nlohmann::json json = json_of(shared_json_line(identity, *known));
            FUZZ_CHECK(json.at("identity").get<error_code>() == identity);
            FUZZ_CHECK(json.at("table").get<std::string>() == known->description.table);
        }
    }
    std::vector<std::string> words;
    for (unsigned count = input.choice(3); count > 0; --count) {
        words.push_back(input.text(6));
    }
    if (!words.empty()) {
        for (const code_explanation &found : search(words, catalogue)) {
            check_explanation(found);
        }
    }
    if (!catalogue.tables().empty()) {
        const std::string &name = catalogue.tables().front().description.table;
        const error_code base = snag_internal::base_of_name(name);
        check_tab_line(base_tab_line(name, base), 3, 3);
        FUZZ_CHECK(json_of(base_json_line(name, base)).at("base").get<error_code>() == base);
    }
    return 0;
}

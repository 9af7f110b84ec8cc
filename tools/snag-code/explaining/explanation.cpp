// SPDX-License-Identifier: MIT
#include "explanation.h"

#include "ascii.h"
#include "codes.h"
#include "hex.h"
#include "table_name.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace snag_tools {

namespace {

// Turns codes into explanations, and finds codes by words. A code whose table part is 0 is a
// system number, described by the C library; any other goes through each catalogue table of its
// identity, or gets the library's fallback text when there is none. explain and search build their
// results with the same two helpers, system_number and through, so a code reads alike from both.
// borrowed_identity_warnings covers what an explanation cannot show: that the code's own table is
// not the one described. The catalogue must be filled first, as nothing here adds to it.
constexpr const char system_table[] = "errno";

// The C library's symbolic name of a system error number, or null.
const char *system_name(int number) {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 32))
    // This function came with glibc 2.32. Elsewhere the null below leaves each system number
    // unexplained and without a name, so search finds none of them.
    return strerrorname_np(number);
#else
    (void)number;
    return nullptr;
#endif
}

// A number is the C library's when it has a name for it; 0 has "0", which
// is no symbolic name.
code_explanation system_number(error_code code) {
    const int offset = snag_internal::offset_of(code);
    const char *name = system_name(offset);
    code_explanation explanation{code,
                                 system_table,
                                 offset,
                                 std::nullopt,
                                 error_message(code),
                                 name != nullptr,
                                 std::nullopt,
                                 {}};
    if (name != nullptr &&
        ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'))) {
        explanation.name = name;
    }
    return explanation;
}

// Each word may match in a different field, and the newlines between fields stop a word from
// matching across two of them. "disk" and "FULL" both match COPY_DISK_FULL, as both sides are
// lowered. With no words, everything matches.
bool matches(const code_explanation &explanation, const std::vector<std::string> &words) {
    const std::string haystack = ascii_lower(explanation.name.value_or("") + "\n" +
                                             explanation.text + "\n" + explanation.help);
    for (const std::string &word : words) {
        if (haystack.find(ascii_lower(word)) == std::string::npos) {
            return false;
        }
    }
    return true;
}

// A code through one table of its identity; alone tells whether that table
// is the only one.
code_explanation through(error_code code, const known_table &known, bool alone) {
    const int offset = snag_internal::offset_of(code);
    code_explanation explanation{code,
                                 alone ? table_name_of(code) : known.description.table,
                                 offset,
                                 std::nullopt,
                                 {},
                                 false,
                                 alone ? std::nullopt : std::optional<std::string>(known.file),
                                 {}};
    // An entry's position is its offset: offset 2 is the third entry, and with three entries
    // offset 3 gets the fallback text.
    if (static_cast<std::size_t>(offset) < known.description.entries.size()) {
        const description_entry &entry =
            known.description.entries[static_cast<std::size_t>(offset)];
        explanation.name = known.description.prefix + entry.identifier;
        explanation.text = entry.text;
        explanation.help = entry.help;
        explanation.explained = true;
    } else {
        // snag-code registers no table, so this is the fallback text.
        explanation.text = error_message(code);
    }
    return explanation;
}

} // namespace

std::vector<code_explanation> explain(error_code code, const table_catalogue &catalogue) {
    if (snag_internal::table_part_of(code) == 0) {
        return {system_number(code)};
    }
    const std::vector<const known_table *> tables = catalogue.tables_of(code);
    // The table is unknown, but its name can still be read from the code's bits.
    if (tables.empty()) {
        return {{code,
                 table_name_of(code),
                 snag_internal::offset_of(code),
                 std::nullopt,
                 error_message(code),
                 false,
                 std::nullopt,
                 {}}};
    }
    std::vector<code_explanation> explanations;
    for (const known_table *known : tables) {
        explanations.push_back(through(code, *known, tables.size() == 1));
    }
    return explanations;
}

// Compares the name in each code's bits with the names of the tables that share its identity.
// System numbers have no table and are passed over.
std::vector<std::string> borrowed_identity_warnings(const std::vector<error_code> &codes,
                                                    const table_catalogue &catalogue) {
    std::vector<std::string> warnings;
    std::set<std::string> warned;
    for (const error_code code : codes) {
        if (snag_internal::table_part_of(code) == 0) {
            continue;
        }
        const std::vector<const known_table *> tables = catalogue.tables_of(code);
        const std::string table = table_name_of(code);
        const bool described =
            std::any_of(tables.begin(), tables.end(), [&](const known_table *known) {
                return known->description.table == table;
            });
        // insert comes last, so a name is recorded just when its warning is about to be written.
        // For two codes of one undescribed table, the second insert fails and the warning names
        // the first code.
        if (tables.empty() || described || !warned.insert(table).second) {
            continue;
        }
        warnings.push_back(
            "code " + std::to_string(code) + " is of table " + table +
            ", which no description describes, and shares the identity " +
            hex(snag_internal::identity_of(code)) + " of " +
            (tables.size() == 1 ? "table " : "tables ") + named_tables(tables) +
            ": the library cannot tell them apart, and answers for it as for " +
            (tables.size() == 1 ? tables.front()->description.table : "the one registered last"));
    }
    return warnings;
}

std::vector<code_explanation> search(const std::vector<std::string> &words,
                                     const table_catalogue &catalogue) {
    std::vector<code_explanation> found;
    // Goes through every offset, the mask itself included; numbers that the C library does not
    // name are dropped by the explained test.
    for (error_code number = 0; number <= snag_internal::offset_mask; ++number) {
        const code_explanation explanation = system_number(number);
        if (explanation.explained && matches(explanation, words)) {
            found.push_back(explanation);
        }
    }
    for (const known_table &known : catalogue.tables()) {
        // All codes of a table have the identity of its base, so one lookup serves all its
        // entries.
        const bool alone = catalogue.tables_of(known.description.base).size() == 1;
        error_code code = known.description.base;
        for (std::size_t i = 0; i < known.description.entries.size(); ++i) {
            // Entry i has the code base + i. The increment takes effect after the call, so the
            // first entry is explained with the base itself.
            code_explanation explanation = through(code++, known, alone);
            if (matches(explanation, words)) {
                found.push_back(std::move(explanation));
            }
        }
    }
    return found;
}

} // namespace snag_tools

// SPDX-License-Identifier: MIT
// NAME.hpp: the codes as an enum class that converts to std::error_code in
// the category of snag.hpp. Enumerators are the identifiers in lower case,
// without the prefix: DISK_FULL's is disk_errc::full. The standard headers
// come before the C header, so that its macros reach only the code below.
#include "ascii.h"
#include "c_names.h"
#include "generation.h"
#include "shown.h"

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace snag_tools {

namespace {

// Takes the identifier without its prefix. It is lowered before the keyword test, which is
// case-sensitive: DELETE is no keyword, but delete is, so the result is delete_. An identifier
// DELETE_ gives delete_ too, a clash that enumerators_of reports.
std::string enumerator_of(const std::string &identifier) {
    const std::string name = ascii_lower(identifier);
    // delete_, not delete.
    return is_keyword(name) ? name + "_" : name;
}

// Fails when a code macro would replace a name that the header uses.
void check_macros(const table_description &description) {
    // Only the names of the C++ header are compared here; c_header has its own check against those
    // of the C files.
    const std::vector<generated_name> names = generated_cxx_names(description.table);
    for (const description_entry &entry : description.entries) {
        const std::string macro = code_macro(description, entry);
        for (const generated_name &name : names) {
            // The comparison is exact, as the preprocessor's is: a macro called name would replace
            // the generated function name, while NAME would leave it alone.
            if (name.name == macro) {
                throw description_error(entry.line, "identifier " + quoted(macro) +
                                                        " is the generated code's " + name.what);
            }
        }
    }
}

// One enumerator per entry; fails when two would be the same, or when one
// would be replaced by a macro of the C header.
std::vector<std::string> enumerators_of(const table_description &description) {
    // All macros are gathered before the first enumerator is judged, because an enumerator can
    // also clash with the macro of a later entry.
    std::unordered_set<std::string> macros;
    for (const description_entry &entry : description.entries) {
        macros.insert(code_macro(description, entry));
    }
    macros.insert(base_macro(description.table));

    std::vector<std::string> enumerators;
    std::unordered_map<std::string, const description_entry *> entries_of_enumerators;
    for (const description_entry &entry : description.entries) {
        std::string enumerator = enumerator_of(entry.identifier);
        // On a duplicate, try_emplace leaves the map as it was, so first still points to the
        // earlier entry and the message can name its line. With FULL and full in one description,
        // the second is refused.
        const auto [first, inserted] = entries_of_enumerators.try_emplace(enumerator, &entry);
        if (!inserted) {
            throw description_error(entry.line,
                                    "identifier " + quoted(entry.identifier) +
                                        " gives the same C++ enumerator " + quoted(enumerator) +
                                        " as " + quoted(first->second->identifier) + " on line " +
                                        std::to_string(first->second->line));
        }
        // This happens when an entry's macro is itself in lower case: with no prefix, the
        // identifier full makes both the macro full and the enumerator full, and the preprocessor
        // would put the number in place of the enumerator.
        if (macros.count(enumerator) != 0) {
            throw description_error(entry.line, "C++ enumerator " + quoted(enumerator) +
                                                    " is also the name of a macro; use a prefix "
                                                    "or upper-case identifiers");
        }
        // An identifier such as ERRNO has a harmless macro name, yet its enumerator errno would be
        // expanded by errno.h's macro.
        if (is_header_macro(enumerator)) {
            throw description_error(entry.line, "C++ enumerator " + quoted(enumerator) +
                                                    " is a macro of the C or C++ library");
        }
        // Inside the enum, it would hide the type of the code macros.
        if (enumerator == code_type) {
            throw description_error(entry.line, "C++ enumerator " + quoted(enumerator) +
                                                    " is the type of the code macros");
        }
        // The string may be moved from now, as the checks are done with it and the map holds its
        // own copy. One enumerator is added per entry, so both lists share their indexes;
        // cxx_header depends on that.
        enumerators.push_back(std::move(enumerator));
    }
    return enumerators;
}

} // namespace

std::string cxx_header(const generation_input &generation) {
    const table_description &description = generation.description;
    // Only the enum's name is checked, because the names of the C code are c_header's to check.
    check_table_name(description, {{enum_name(description.table), "C++ enum"}});
    check_macros(description);
    const std::string enum_type = enum_name(description.table);
    const std::vector<std::string> enumerators = enumerators_of(description);
    const std::string guard = include_guard(description.table, ".hpp");

    std::string text = c_first_line(generation);
    text += "#ifndef " + guard + "\n#define " + guard + "\n\n";
    text += "#include <snag.hpp>\n\n#include <string_view>\n#include <system_error>\n\n";
    text += "#include \"" + generation.name + ".h\"\n\n";
    text += "/* The codes of the table " + description.table +
            ": std::error_code ec = " + enum_type + "::" + enumerators.front() + "; */\n";
    text += "enum class " + enum_type + " : error_code {\n";
    // The enumerator and the entry with the same index belong together, here and in the switch
    // below.
    for (std::size_t i = 0; i < enumerators.size(); ++i) {
        text += "    " + enumerators[i] + " = " + code_macro(description, description.entries[i]) +
                ",\n";
    }
    text += "};\n\n";
    // The specialization lets std::error_code be built and assigned from the enum directly. It has
    // to stand before any code that makes such a conversion.
    text += "namespace std {\ntemplate <>\nstruct is_error_code_enum<" + enum_type +
            "> : true_type {};\n} // namespace std\n\n";
    // std::error_code finds this function by argument-dependent lookup, so it must be in the
    // enum's own namespace, the global one. The call inside is qualified and passes the plain code
    // on to the library's function.
    text += "inline std::error_code make_error_code(" + enum_type + " code) noexcept {\n";
    text += "    return libsnag::make_error_code(static_cast<error_code>(code));\n}\n\n";
    text += "/* The identifier of a code, such as \"" +
            code_macro(description, description.entries.front()) + "\"; empty for others. */\n";
    // An enum class does not convert to an integer by itself, so the code is cast before the
    // shared expressions work on it.
    const std::string value = "static_cast<error_code>(" + std::string(code_parameter) + ")";
    text +=
        "constexpr std::string_view name(" + enum_type + " " + code_parameter + ") noexcept {\n";
    text += "    /* As error_message finds the table of a code: by its identity bits. */\n";
    text += "    if (" + identity_differs(value, description.table) +
            ") {\n        return {};\n    }\n";
    // The value switched on is put together from the base and the offset, so only what the two
    // expressions read of the code decides the case: offset 1 selects the second enumerator.
    text += "    switch (static_cast<" + enum_type + ">(" + base_macro(description.table) + " + " +
            offset_in_code(value) + ")) {\n";
    for (std::size_t i = 0; i < enumerators.size(); ++i) {
        text += "    case " + enum_type + "::" + enumerators[i] + ":\n        return \"" +
                code_macro(description, description.entries[i]) + "\";\n";
    }
    // An offset past the last entry matches no case and comes out here, with the same empty result
    // as a code of another table.
    text += "    }\n    return {};\n}\n\n";
    text += "#endif /* " + guard + " */\n";
    return text;
}

} // namespace snag_tools

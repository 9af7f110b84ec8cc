// NAME.hpp: the codes as an enum class that converts to std::error_code in
// the category of snag.hpp. Enumerators are the identifiers in lower case,
// without the prefix: DISK_FULL's is disk_errc::full.
#include "generation.h"
#include "identifiers.h"

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace snag_gen {

namespace {

std::string enumerator_of(const std::string &identifier) {
    std::string name = identifier;
    for (char &c : name) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    // delete_, not delete.
    return is_keyword(name) ? name + "_" : name;
}

// One enumerator per entry; fails when two would be the same, or when one
// would be replaced by a macro of the C header.
std::vector<std::string> enumerators_of(const Description &description) {
    std::unordered_set<std::string> macros;
    for (const Entry &entry : description.entries) {
        macros.insert(code_macro(description, entry));
    }
    macros.insert(base_macro(description));

    std::vector<std::string> enumerators;
    std::unordered_map<std::string, const Entry *> entries_of_enumerators;
    for (const Entry &entry : description.entries) {
        std::string enumerator = enumerator_of(entry.identifier);
        const auto [first, inserted] = entries_of_enumerators.try_emplace(enumerator, &entry);
        if (!inserted) {
            throw DescriptionError(entry.line, "identifier '" + entry.identifier +
                                                   "' gives the same C++ enumerator '" +
                                                   enumerator + "' as '" +
                                                   first->second->identifier + "' on line " +
                                                   std::to_string(first->second->line));
        }
        if (macros.count(enumerator) != 0) {
            throw DescriptionError(entry.line, "C++ enumerator '" + enumerator +
                                                   "' is also the name of a macro; use a prefix "
                                                   "or upper-case identifiers");
        }
        enumerators.push_back(std::move(enumerator));
    }
    return enumerators;
}

} // namespace

std::string cxx_header(const Generation &generation) {
    const Description &description = generation.description;
    const std::string enum_name = description.table + "_errc";
    if (description.table.front() >= '0' && description.table.front() <= '9') {
        throw DescriptionError(description.table_line,
                               "table name '" + description.table +
                                   "' begins with a digit, so it cannot begin the C++ enum '" +
                                   enum_name + "'");
    }
    const std::vector<std::string> enumerators = enumerators_of(description);
    const std::string guard = include_guard(generation.name + ".hpp");

    std::string text = c_first_line(generation);
    text += "#ifndef " + guard + "\n#define " + guard + "\n\n";
    text += "#include \"" + generation.name + ".h\"\n\n#include <snag.hpp>\n\n";
    text += "#include <system_error>\n\n";
    text += "/* The codes of the table " + description.table +
            ": std::error_code ec = " + enum_name + "::" + enumerators.front() + "; */\n";
    text += "enum class " + enum_name + " : error_code {\n";
    for (std::size_t i = 0; i < enumerators.size(); ++i) {
        text += "    " + enumerators[i] + " = " + code_macro(description, description.entries[i]) +
                ",\n";
    }
    text += "};\n\n";
    text += "namespace std {\ntemplate <>\nstruct is_error_code_enum<" + enum_name +
            "> : true_type {};\n} // namespace std\n\n";
    text += "inline std::error_code make_error_code(" + enum_name + " code) noexcept {\n";
    text += "    return libsnag::make_error_code(static_cast<error_code>(code));\n}\n\n";
    text += "#endif /* " + guard + " */\n";
    return text;
}

} // namespace snag_gen

// SPDX-License-Identifier: MIT
#include "generated_names.h"

#include <cctype>

namespace snag_tools {

// A const object at namespace scope has internal linkage in C++ unless an extern declaration comes
// first. The one in generated_names.h does this, so the header must stay included here.
const char *const code_parameter = "code";
const char *const code_type = "error_code";

std::string base_macro(std::string_view table) {
    return "ERROR_TABLE_BASE_" + std::string(table);
}

std::string table_object(std::string_view table) {
    return "error_table_" + std::string(table);
}

std::string messages_array(std::string_view table) {
    return "error_messages_" + std::string(table);
}

std::string names_array(std::string_view table) {
    return "error_names_" + std::string(table);
}

std::string name_function(std::string_view table) {
    return std::string(table) + "_error_name";
}

std::string record_array(std::string_view table) {
    return "snag_description_" + std::string(table);
}

std::string enum_name(std::string_view table) {
    return std::string(table) + "_errc";
}

// Keeps the table's name in its own case and raises only the extension: disk with ".hpp" gives
// ERROR_TABLE_disk_HPP.
std::string include_guard(std::string_view table, std::string_view extension) {
    std::string guard = "ERROR_TABLE_" + std::string(table) + "_";
    // Starts after the first dot. If there is none, npos + 1 wraps to 0 and the whole extension is
    // used.
    for (const char c : extension.substr(extension.find('.') + 1)) {
        // toupper is undefined for negative values other than EOF, hence the cast to unsigned
        // char.
        guard += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return guard;
}

// c_header hands this list to check_table_name. A name newly added to the generated C code has to
// be added here as well, or it goes unchecked.
std::vector<generated_name> generated_c_names(std::string_view table) {
    return {
        {base_macro(table), "base macro"},
        {table_object(table), "table object"},
        {messages_array(table), "array of messages"},
        {names_array(table), "array of names"},
        {name_function(table), "name function"},
        {record_array(table), "record of the description"},
        {include_guard(table, ".h"), "include guard of the C header"},
        {code_parameter, "name function's parameter"},
    };
}

// The fixed names are listed with the table's own because NAME.h is included before they are used:
// a code macro called std or string_view would replace them in the rest of the header.
std::vector<generated_name> generated_cxx_names(std::string_view table) {
    return {
        {enum_name(table), "C++ enum"},
        {include_guard(table, ".hpp"), "include guard of the C++ header"},
        {"std", "C++ namespace"},
        {"libsnag", "C++ namespace"},
        {"is_error_code_enum", "C++ trait"},
        {"true_type", "C++ trait"},
        {"make_error_code", "C++ function"},
        {code_type, "C++ type"},
        {"string_view", "C++ type"},
        {"name", "C++ name function"},
    };
}

} // namespace snag_tools

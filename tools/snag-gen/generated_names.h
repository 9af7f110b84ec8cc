// SPDX-License-Identifier: MIT
// The names that the code generated for a table defines or uses besides its
// code macros, all made from the table's name. The description's identifiers
// must stay clear of them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace snag_tools {

std::string base_macro(std::string_view table);     // ERROR_TABLE_BASE_disk
std::string table_object(std::string_view table);   // error_table_disk
std::string messages_array(std::string_view table); // error_messages_disk
std::string names_array(std::string_view table);    // error_names_disk
std::string name_function(std::string_view table);  // disk_error_name
std::string record_array(std::string_view table);   // snag_description_disk
std::string enum_name(std::string_view table);      // disk_errc
// ERROR_TABLE_disk_H for ".h": one per table, whatever the files are called.
std::string include_guard(std::string_view table, std::string_view extension);

// The parameter of the name functions.
extern const char *const code_parameter;

// The type of the codes, which every code macro names: ((error_code)0x...).
extern const char *const code_type;

struct generated_name {
    std::string name;
    const char *what; // "base macro", "table object", ...
};

// Every name of the generated C code for the table (.h and .c).
std::vector<generated_name> generated_c_names(std::string_view table);

// Every name that the generated C++ header uses after the C header's macros.
std::vector<generated_name> generated_cxx_names(std::string_view table);

} // namespace snag_tools

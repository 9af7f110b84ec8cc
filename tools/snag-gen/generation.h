// SPDX-License-Identifier: MIT
// What the generators make from a description, and the names they share.
#pragma once

#include "description.h"
#include "generated_names.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace snag_tools {

// The header fields of a gettext template that the command line may give.
struct template_header_fields {
    std::optional<std::string> package;         // Project-Id-Version's name
    std::optional<std::string> package_version; // and its version
    std::optional<std::string> creation_date;   // POT-Creation-Date, e.g. "2024-05-01 12:00+0000"
};

// What the manual page takes besides the description.
struct manual_page_fields {
    std::string section = "7";
    std::string date; // of the page's header, e.g. "2024-05-01"
};

struct generation_input {
    const table_description &description;
    std::string source; // the description file's name, for the first-line comments
    std::string name;   // the stem of the generated files: NAME.h, NAME.c, NAME.hpp
    template_header_fields template_fields = {};
    bool embed = true; // NAME.c records the description in the binary
    manual_page_fields manual_fields = {};
};

// NAME.h: the codes as macros, the base, and the declarations of the table
// and of its name function. Throws description_error when an identifier
// cannot be a macro of it (check_c_identifiers) or the table's name cannot
// begin the generated names.
std::string c_header(const generation_input &generation);

// NAME.c: the messages, the table and the names of the codes, as constant
// data, the name function, and unless left out the record of the
// description that snag-code reads from binaries.
std::string c_source(const generation_input &generation);

// NAME.hpp: the codes as an enum for std::error_code, and their names. Throws
// description_error when the identifiers do not make valid and distinct
// enumerators.
std::string cxx_header(const generation_input &generation);

// A gettext template (PO format) of the messages, which msgfmt --check
// takes. Throws description_error for a message that no template can hold.
std::string gettext_template(const generation_input &generation);

// A manual page (man macros) of the table, named manual_page_name: each code
// with its name, decimal and hexadecimal value, message and help, in the
// order of the table. The header's source is the template's package and
// version, when given.
std::string manual_page(const generation_input &generation);
std::string manual_page_name(const table_description &description); // copy-errors

// Shared by the generators.
std::string c_first_line(const generation_input &generation);
std::string code_macro(const table_description &description, const description_entry &entry);

// C (and C++) expressions that find a code's table as the library does, by
// the rule of codes.h: the code, an expression of type error_code, differs
// from the table's base in its identity bits; the code's offset.
std::string identity_differs(const std::string &code, const std::string &table);
std::string offset_in_code(const std::string &code);

// Throws description_error when the table's name cannot begin the generated
// names: it begins with a digit, or with an underscore (which the C standard
// reserves for names at file scope), or one of names is declared by snag.h
// or the C library (the table name gives error_table_name).
void check_table_name(const table_description &description,
                      const std::vector<generated_name> &names);

} // namespace snag_tools

// What the generators make from a description, and the names they share.
#pragma once

#include "description.h"

#include <string>
#include <string_view>

namespace snag_gen {

struct Generation {
    const Description &description;
    std::string source; // the description file's name, for the first-line comments
    std::string name;   // the stem of the generated files: NAME.h, NAME.c, NAME.hpp
};

// NAME.h: the codes as macros, the base, and the table's declaration.
std::string c_header(const Generation &generation);

// NAME.c: the messages and the table, as constant data.
std::string c_source(const Generation &generation);

// NAME.hpp: the codes as an enum for std::error_code. Throws DescriptionError
// when the identifiers do not make valid and distinct enumerators.
std::string cxx_header(const Generation &generation);

// A gettext template (PO format) of the messages.
std::string gettext_template(const Generation &generation);

// Shared by the generators.
std::string c_first_line(const Generation &generation);
std::string code_macro(const Description &description, const Entry &entry);
std::string base_macro(const Description &description);
std::string table_object(const Description &description);
std::string hex(error_code code);
std::string include_guard(std::string_view file_name);

} // namespace snag_gen

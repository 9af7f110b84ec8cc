// What may name a macro, an object or an enumerator in the generated code.
#pragma once

#include <string_view>

namespace snag_gen {

// [A-Za-z_][A-Za-z0-9_]*
bool is_c_identifier(std::string_view name);

// A keyword of C (up to C23) or C++ (up to C++20), an alternative token such
// as `and`, or `defined`: none of them can be a macro's name, and the C++
// ones cannot be an enumerator's.
bool is_keyword(std::string_view name);

// Names beginning with two underscores, or with an underscore and a capital,
// belong to the compiler and its library.
bool is_reserved(std::string_view name);

} // namespace snag_gen

// SPDX-License-Identifier: MIT
// What the generated C and C++ code needs of a description beyond a valid
// description (which tools/descriptions owns): names that compile after the
// usual headers and clash with nothing that snag.h, the C library or the
// generated code itself declares. snag-code, which generates nothing, takes
// any valid description.
#pragma once

#include "description.h"

#include <string_view>

namespace snag_tools {

// A keyword of C (up to C23) or C++ (up to C++20), an alternative token such
// as `and`, or `defined`: none of them can be a macro's name, and the C++
// ones cannot be an enumerator's.
bool is_keyword(std::string_view name);

// Names beginning with an underscore and a capital, or holding two
// underscores anywhere (which C++ reserves too), belong to the compiler and
// its library.
bool is_reserved(std::string_view name);

// Declared by snag.h (which keeps the prefix SNAG_ for its macros) or by the
// standard headers it includes, <stdarg.h>, <stddef.h> and <stdint.h>, now
// or, by the C standard's reservations for <stdint.h>, in the future: a macro
// of that name would break the code that follows it.
bool is_library_name(std::string_view name);

// errno.h's family: E and a digit or a capital letter, which the C standard
// reserves for the macros of errno.h (EOF and EXIT_SUCCESS are of it too).
bool is_errno_family(std::string_view name);

// A macro of the headers that programs include before the generated code
// (errno.h, limits.h, stdio.h, stdlib.h, string.h, and for C++ also
// <string>, <system_error>, <cstdio>) in C or C++, strict or GNU modes,
// fortified or not, as GCC and Clang define them (the list kept in
// header_macros.inc, the same whichever compiler built snag-gen, see
// header_names.cmake); or of
// locale.h's family, LC_ and a capital letter, which the C++ headers bring
// in. Defining one again breaks the build, and a lower-case one (errno,
// stdin, unix) is no enumerator.
bool is_header_macro(std::string_view name);

// A type name of the same headers (header_types.inc, made as
// header_macros.inc is): at file scope, such as FILE and div_t, or in
// namespace std, such as string, which C++ code after the generated C header
// names as std::string; or std itself. A macro of that name breaks the next
// use of the type.
bool is_header_type(std::string_view name);

// Throws description_error, at the entry's line, for the first code macro
// (prefix and identifier) that the generated code cannot define.
void check_c_identifiers(const table_description &description);

} // namespace snag_tools

// SPDX-License-Identifier: MIT
#include "c_names.h"

#include "generated_names.h"
#include "generation.h"
#include "shown.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace snag_tools {

namespace {

// Decides whether the macros that a description asks for can be defined in the generated code.
// check_c_identifiers forms the code macro of each entry and passes it through a fixed series of
// predicates, and the first that matches ends the check with a description_error at the entry's
// line. The predicates compare the name, case-sensitively, with constant lists, with patterns of
// its beginning and end, or with both. They keep no state, so each can also be called on its own,
// in whatever order.
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// is_keyword searches this from end to end, so the sorted order serves readers and no lookup
// relies on it. Words of both languages stand in one list: restrict and co_await are refused
// alike.
constexpr std::string_view keywords[] = {
    "_Alignas",
    "_Alignof",
    "_Atomic",
    "_BitInt",
    "_Bool",
    "_Complex",
    "_Decimal128",
    "_Decimal32",
    "_Decimal64",
    "_Generic",
    "_Imaginary",
    "_Noreturn",
    "_Static_assert",
    "_Thread_local",
    "alignas",
    "alignof",
    "and",
    "and_eq",
    "asm",
    "auto",
    "bitand",
    "bitor",
    "bool",
    "break",
    "case",
    "catch",
    "char",
    "char16_t",
    "char32_t",
    "char8_t",
    "class",
    "co_await",
    "co_return",
    "co_yield",
    "compl",
    "concept",
    "const",
    "const_cast",
    "consteval",
    "constexpr",
    "constinit",
    "continue",
    "decltype",
    "default",
    "defined",
    "delete",
    "do",
    "double",
    "dynamic_cast",
    "else",
    "enum",
    "explicit",
    "export",
    "extern",
    "false",
    "float",
    "for",
    "friend",
    "goto",
    "if",
    "inline",
    "int",
    "long",
    "mutable",
    "namespace",
    "new",
    "noexcept",
    "not",
    "not_eq",
    "nullptr",
    "operator",
    "or",
    "or_eq",
    "private",
    "protected",
    "public",
    "register",
    "reinterpret_cast",
    "requires",
    "restrict",
    "return",
    "short",
    "signed",
    "sizeof",
    "static",
    "static_assert",
    "static_cast",
    "struct",
    "switch",
    "template",
    "this",
    "thread_local",
    "throw",
    "true",
    "try",
    "typedef",
    "typeid",
    "typename",
    "typeof",
    "typeof_unqual",
    "union",
    "unsigned",
    "using",
    "virtual",
    "void",
    "volatile",
    "wchar_t",
    "while",
    "xor",
    "xor_eq",
};
// snag.h's own names (its types and what libsnag.so.0 exports), made at
// build time from snag.h and src/exports.list.
constexpr std::string_view snag_names[] = {
#include "library_names.inc"
};

// The names of the standard headers that snag.h includes.
constexpr std::string_view standard_names[] = {
    // <stdarg.h>
    "va_list",
    "va_start",
    "va_arg",
    "va_end",
    "va_copy",
    // <stddef.h>
    "NULL",
    "offsetof",
    "size_t",
    "ptrdiff_t",
    "wchar_t",
    "max_align_t",
    // <stdint.h>, besides the INT and UINT families
    "SIZE_MAX",
    "SIZE_WIDTH",
    "PTRDIFF_MIN",
    "PTRDIFF_MAX",
    "PTRDIFF_WIDTH",
    "SIG_ATOMIC_MIN",
    "SIG_ATOMIC_MAX",
    "SIG_ATOMIC_WIDTH",
    "WCHAR_MIN",
    "WCHAR_MAX",
    "WCHAR_WIDTH",
    "WINT_MIN",
    "WINT_MAX",
    "WINT_WIDTH",
};

// Matched as a beginning, so SNAG_ANYTHING is refused even if snag_names does not hold it.
constexpr std::string_view library_macro_prefix = "SNAG_";

// The included file is the whole initializer, so it must hold nothing but string literals
// separated by commas.
constexpr std::string_view header_macros[] = {
#include "header_macros.inc"
};

// The same headers' type names; those of namespace std as std::NAME.
constexpr std::string_view header_types[] = {
#include "header_types.inc"
};

bool is_capital(char c) {
    return c >= 'A' && c <= 'Z';
}

// substr cuts its count to what the name has, so a name shorter than start compares unequal and
// needs no check of its length.
bool begins_with(std::string_view name, std::string_view start) {
    return name.substr(0, start.size()) == start;
}

// The sizes must be compared first: for a name shorter than end the unsigned subtraction would
// wrap round, and substr would throw std::out_of_range.
bool ends_with(std::string_view name, std::string_view end) {
    return name.size() >= end.size() && name.substr(name.size() - end.size()) == end;
}

// <stdint.h> owns the macros that begin with INT or UINT and end with _MAX,
// _MIN, _WIDTH or _C, and the types that begin with int or uint and end
// with _t.
bool is_stdint_family(std::string_view name) {
    // Only the two ends are looked at: INT8_C and UINT64_MAX match, and so does INTERVAL_MAX,
    // while INTERNAL does not.
    if (begins_with(name, "INT") || begins_with(name, "UINT")) {
        return ends_with(name, "_MAX") || ends_with(name, "_MIN") || ends_with(name, "_WIDTH") ||
               ends_with(name, "_C");
    }
    return (begins_with(name, "int") || begins_with(name, "uint")) && ends_with(name, "_t");
}

} // namespace

bool is_keyword(std::string_view name) {
    return std::find(std::begin(keywords), std::end(keywords), name) != std::end(keywords);
}

// An underscore before a small letter passes, as in _disk; a__b does not. The size is tested
// before name[1] is read, so a lone underscore is simply not reserved.
bool is_reserved(std::string_view name) {
    return (name.size() >= 2 && name[0] == '_' && is_capital(name[1])) ||
           name.find("__") != std::string_view::npos;
}

// E2BIG and EIO match; E alone, Error and E_IO do not, as the second character must be a digit or
// a capital.
bool is_errno_family(std::string_view name) {
    return name.size() >= 2 && name[0] == 'E' && (is_digit(name[1]) || is_capital(name[1]));
}

// The LC_ family is matched by pattern, so LC_ALL needs no entry in the list. The size test keeps
// the index within the name when it is just LC_.
bool is_header_macro(std::string_view name) {
    constexpr std::string_view locale_prefix = "LC_";
    return std::find(std::begin(header_macros), std::end(header_macros), name) !=
               std::end(header_macros) ||
           (begins_with(name, locale_prefix) && name.size() > locale_prefix.size() &&
            is_capital(name[locale_prefix.size()]));
}

bool is_header_type(std::string_view name) {
    constexpr std::string_view in_std = "std::";
    // The first three characters of the prefix are std itself, which no comparison with a listed
    // type below would have to match.
    return name == in_std.substr(0, 3) ||
           std::any_of(std::begin(header_types), std::end(header_types),
                       [name, in_std](std::string_view type) {
                           // A type is compared as listed and, if it is in std, without its first
                           // five characters: std::string refuses the name string, and FILE
                           // refuses FILE.
                           return type == name ||
                                  (begins_with(type, in_std) && type.substr(in_std.size()) == name);
                       });
}

bool is_library_name(std::string_view name) {
    return std::find(std::begin(snag_names), std::end(snag_names), name) != std::end(snag_names) ||
           std::find(std::begin(standard_names), std::end(standard_names), name) !=
               std::end(standard_names) ||
           begins_with(name, library_macro_prefix) || is_stdint_family(name);
}

// The order of the checks decides which reason the user reads when several apply. INT_MAX, for
// example, is refused by is_library_name through the stdint pattern before is_header_macro is
// asked, and EXIT_SUCCESS by is_errno_family. Returning normally means that every entry passed.
void check_c_identifiers(const table_description &description) {
    for (const description_entry &entry : description.entries) {
        // The checks see the joined macro, not the bare identifier, so a prefix ending in an
        // underscore and an identifier beginning with one are caught as a double underscore.
        const std::string name = code_macro(description, entry);
        // Always throws, which is why the checks below need no return or else after it.
        const auto fail = [&](const std::string &why) {
            throw description_error(entry.line, "identifier " + quoted(name) + " " + why);
        };
        if (is_keyword(name)) {
            fail("is a keyword of C or C++");
        }
        if (is_reserved(name)) {
            fail("is reserved for the compiler");
        }
        if (is_library_name(name)) {
            fail("is declared by snag.h or the headers it includes");
        }
        // These names depend on the table, so they cannot be in a constant list: a table called
        // disk rules out ERROR_TABLE_BASE_disk. Only the names of the C code are compared here.
        for (const generated_name &generated : generated_c_names(description.table)) {
            if (generated.name == name) {
                fail("is the generated code's " + std::string(generated.what));
            }
        }
        if (is_errno_family(name)) {
            fail("is of errno.h's family (E and a digit or capital letter)");
        }
        if (is_header_macro(name)) {
            fail("is a macro of the C or C++ library");
        }
        if (is_header_type(name)) {
            fail("is a type name of the C or C++ library, or its namespace std");
        }
    }
}

} // namespace snag_tools

// SPDX-License-Identifier: MIT
#include "identifiers.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace snag_tools {

namespace {

bool is_letter_or_underscore(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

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

// snag.h's types and exported names, then those of the standard headers
// that it includes.
constexpr std::string_view library_names[] = {
    "error_code",
    "error_table",
    "et_list",
    "reporter_proc",
    "translator_proc",
    "_et_list",
    "_et_dynamic_list",
    "et_list_lock",
    "et_list_unlock",
    "error_message",
    "error_table_name",
    "set_snag_gettext",
    "add_error_table",
    "remove_error_table",
    "add_to_error_table",
    "init_error_table",
    "snag",
    "snag_va",
    "set_snag_hook",
    "reset_snag_hook",
    "snag_hook",
    "snag_right",
    "snag_right_r",
    "initialize_error_table_r",
    "free_error_table",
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

constexpr std::string_view library_macro_prefix = "SNAG_";

constexpr std::string_view header_macros[] = {
#include "header_macros.inc"
};

bool is_capital(char c) {
    return c >= 'A' && c <= 'Z';
}

bool begins_with(std::string_view name, std::string_view start) {
    return name.substr(0, start.size()) == start;
}

bool ends_with(std::string_view name, std::string_view end) {
    return name.size() >= end.size() && name.substr(name.size() - end.size()) == end;
}

// <stdint.h> owns the macros that begin with INT or UINT and end with _MAX,
// _MIN, _WIDTH or _C, and the types that begin with int or uint and end
// with _t.
bool is_stdint_family(std::string_view name) {
    if (begins_with(name, "INT") || begins_with(name, "UINT")) {
        return ends_with(name, "_MAX") || ends_with(name, "_MIN") || ends_with(name, "_WIDTH") ||
               ends_with(name, "_C");
    }
    return (begins_with(name, "int") || begins_with(name, "uint")) && ends_with(name, "_t");
}

} // namespace

bool is_c_identifier(std::string_view name) {
    return !name.empty() && is_letter_or_underscore(name.front()) &&
           std::all_of(name.begin(), name.end(),
                       [](char c) { return is_letter_or_underscore(c) || is_digit(c); });
}

bool is_keyword(std::string_view name) {
    return std::find(std::begin(keywords), std::end(keywords), name) != std::end(keywords);
}

bool is_reserved(std::string_view name) {
    return (name.size() >= 2 && name[0] == '_' && is_capital(name[1])) ||
           name.find("__") != std::string_view::npos;
}

bool is_errno_family(std::string_view name) {
    return name.size() >= 2 && name[0] == 'E' && (is_digit(name[1]) || is_capital(name[1]));
}

bool is_header_macro(std::string_view name) {
    constexpr std::string_view locale_prefix = "LC_";
    return std::find(std::begin(header_macros), std::end(header_macros), name) !=
               std::end(header_macros) ||
           (begins_with(name, locale_prefix) && name.size() > locale_prefix.size() &&
            is_capital(name[locale_prefix.size()]));
}

} // namespace snag_tools

namespace snag_tools {

bool is_library_name(std::string_view name) {
    return std::find(std::begin(library_names), std::end(library_names), name) !=
               std::end(library_names) ||
           begins_with(name, library_macro_prefix) || is_stdint_family(name);
}

} // namespace snag_tools

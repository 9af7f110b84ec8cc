/*
 * Judges names by their spelling alone: whether one has the form of a C identifier, is a keyword
 * of C or C++, or begins in a way that is reserved. The three tests keep no state and do not call
 * each other, so they can be used in any order. None implies another's answer: while is a
 * well-formed identifier and a keyword at once, so a caller has to ask each question that matters
 * to it.
 */
#include "identifiers.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace snag_gen {

namespace {

// Plain ASCII ranges, not isalpha, so that neither the locale nor a negative char can change the
// answer.
bool is_letter_or_underscore(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Words of both languages share one list, because a generated name has to work in both. The search
// is linear, so the sorting only helps readers and a misplaced word would still be found.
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

} // namespace

// The test for an empty name comes first, as front() needs a character. Digits are allowed after
// the first place only: disk_2 passes, 2disk does not.
bool is_c_identifier(std::string_view name) {
    return !name.empty() && is_letter_or_underscore(name.front()) &&
           std::all_of(name.begin(), name.end(),
                       [](char c) { return is_letter_or_underscore(c) || is_digit(c); });
}

// Matches whole names in their exact case: delete is found, Delete and delete_ are not.
bool is_keyword(std::string_view name) {
    return std::find(std::begin(keywords), std::end(keywords), name) != std::end(keywords);
}

// Looks at the first two characters: _Bool and __x are reserved, _x is not, and a lone underscore
// is too short to be.
bool is_reserved(std::string_view name) {
    return name.size() >= 2 && name[0] == '_' &&
           (name[1] == '_' || (name[1] >= 'A' && name[1] <= 'Z'));
}

} // namespace snag_gen

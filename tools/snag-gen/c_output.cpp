// SPDX-License-Identifier: MIT
// NAME.h and NAME.c: plain C99 that compiles as C++ too.
#include "c_names.h"
#include "embedded_record.h"
#include "generation.h"
#include "hex.h"
#include "literals.h"

#include <algorithm>
#include <string>

namespace snag_tools {

namespace {

// Fills text with spaces up to width. Text that is already longer keeps its length, since the
// larger of the two sizes is taken and nothing is cut off.
std::string padded(std::string text, std::size_t width) {
    text.resize(std::max(width, text.size()), ' ');
    return text;
}

// Makes one macro line. The cast gives the value the type of the codes, and the outer pair of
// parentheses keeps cast and number together in whatever expression the macro is expanded.
std::string define(const std::string &macro, std::size_t width, error_code value) {
    return "#define " + padded(macro, width) + " ((" + code_type + ")" + hex(value) + ")\n";
}

// The record of the description in a section of its own, for snag-code to
// find in the binary: kept however the program is linked or stripped (used
// and retain), packed without padding (aligned), one literal per line. Only
// compilers for ELF take these attributes; elsewhere the record is left out.
// A large table's record is longer than the literals that C99 requires
// compilers to take, which those compilers do take.
std::string record_definition(const table_description &description) {
    std::string text = "/* The description of the table, for snag-code --binary and --pid. */\n";
    text += "#if defined(__ELF__) && defined(__GNUC__)\n";
    // The literals below join into one long string, so the warning is silenced for this definition
    // alone; the pop at the end restores the user's settings.
    text += "#pragma GCC diagnostic push\n";
    text += "#pragma GCC diagnostic ignored \"-Woverlength-strings\"\n";
    text += "static const char " + record_array(description.table) + "[]\n";
    // The attribute list stays open here, so that the preprocessor lines that follow can add
    // retain to it before it is closed.
    text +=
        "    __attribute__((section(\"" + std::string(record_section) + "\"), used, aligned(1)\n";
    // Two nested conditions, not one joined by &&: a compiler without __has_attribute could not
    // parse the inner test even when the outer one is false.
    text += "#ifdef __has_attribute\n#if __has_attribute(retain)\n";
    text += "                   , retain\n#endif\n#endif\n";
    text += "                   )) =\n";
    const std::string record = description_record(description);
    std::string_view rest = record;
    // Each piece runs through its newline. The record must therefore end in one: without it, find
    // gives npos, npos + 1 wraps to 0, and the loop would take empty pieces without end.
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n') + 1;
        text += "        " + c_string_literal(rest.substr(0, end));
        rest.remove_prefix(end);
        // The last piece closes the definition with the semicolon, so an empty record would leave
        // it open.
        text += rest.empty() ? ";\n" : "\n";
    }
    text += "#pragma GCC diagnostic pop\n#endif\n";
    return text;
}

} // namespace

std::string c_header(const generation_input &generation) {
    const table_description &description = generation.description;
    // Both checks come before any text is made. c_source does not repeat them, so it relies on
    // this function having accepted the same description first, as run in main.cpp arranges.
    check_c_identifiers(description);
    check_table_name(description, generated_c_names(description.table));
    const std::string &table = description.table;
    const std::string guard = include_guard(table, ".h");

    // The widest macro name, the base macro's included, sets the column in which all the values
    // begin.
    std::size_t width = base_macro(table).size();
    for (const description_entry &entry : description.entries) {
        width = std::max(width, code_macro(description, entry).size());
    }

    std::string text = c_first_line(generation);
    text += "#ifndef " + guard + "\n#define " + guard + "\n\n#include <snag.h>\n\n";
    text += "/* The table " + table + ": its base, then one code per message. */\n";
    text += define(base_macro(table), width, description.base);
    // Codes count up from the base in the order of the entries: the first entry's code equals the
    // base, the third's is base + 2. c_source fills its arrays in the same order, which is what
    // lets an offset index them.
    error_code code = description.base;
    for (const description_entry &entry : description.entries) {
        text += define(code_macro(description, entry), width, code++);
    }
    text += "\n#ifdef __cplusplus\nextern \"C\" {\n#endif\n\n";
    text += "extern const struct error_table " + table_object(table) + ";\n\n";
    // The example takes the first entry, so the description must have at least one.
    text += "/* The identifier of a code, such as \"" +
            code_macro(description, description.entries.front()) + "\"; null for others. */\n";
    text += "const char *" + name_function(table) + "(error_code " + code_parameter + ");\n";
    text += "\n#ifdef __cplusplus\n}\n#endif\n\n#endif /* " + guard + " */\n";
    return text;
}

std::string c_source(const generation_input &generation) {
    const table_description &description = generation.description;
    const std::string &table = description.table;
    const std::string count = std::to_string(description.entries.size());
    const std::string offset = offset_in_code(code_parameter);

    std::string text = c_first_line(generation);
    // Including the header is more than a convenience: when NAME.c is compiled as C++, its extern
    // declarations give the const table external linkage, and the name function C linkage.
    text += "#include \"" + generation.name + ".h\"\n\n";
    text += "static const char *const " + messages_array(table) + "[] = {\n";
    for (const description_entry &entry : description.entries) {
        text += "    /* " + code_macro(description, entry) + " */ " + c_string_literal(entry.text) +
                ",\n";
    }
    text += "};\n\n";
    // The initializer goes by position: messages, base, count. It has to follow the order of the
    // members of struct error_table.
    text += "const struct error_table " + table_object(table) + " = {" + messages_array(table) +
            ", " + base_macro(table) + ", " + count + "};\n\n";
    text += "static const char *const " + names_array(table) + "[] = {\n";
    for (const description_entry &entry : description.entries) {
        text += "    \"" + code_macro(description, entry) + "\",\n";
    }
    text += "};\n\n";
    text += "const char *" + name_function(table) + "(error_code " + code_parameter + ") {\n";
    text += "    /* As error_message finds the table of a code: by its identity bits, and an\n"
            "       offset below the count. */\n";
    // The second test keeps the index inside the array: with three entries, offsets 0 to 2 pass
    // and 3 gives NULL. The first turns away codes of other tables, whose offsets may well be
    // below the count.
    text += "    if (" + identity_differs(code_parameter, table) + " || " + offset +
            " >= " + count + ") {\n        return NULL;\n    }\n";
    text += "    return " + names_array(table) + "[" + offset + "];\n}\n";
    if (generation.embed) {
        text += "\n" + record_definition(description);
    }
    return text;
}

} // namespace snag_tools

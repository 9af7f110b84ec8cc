// NAME.h and NAME.c: plain C99 that compiles as C++ too.
#include "generation.h"
#include "literals.h"

#include <algorithm>
#include <string>

namespace snag_gen {

namespace {

std::string padded(std::string text, std::size_t width) {
    text.resize(std::max(width, text.size()), ' ');
    return text;
}

std::string define(const std::string &macro, std::size_t width, error_code value) {
    return "#define " + padded(macro, width) + " ((error_code)" + hex(value) + ")\n";
}

} // namespace

std::string c_header(const Generation &generation) {
    const Description &description = generation.description;
    const std::string guard = include_guard(generation.name + ".h");

    std::size_t width = base_macro(description).size();
    for (const Entry &entry : description.entries) {
        width = std::max(width, code_macro(description, entry).size());
    }

    std::string text = c_first_line(generation);
    text += "#ifndef " + guard + "\n#define " + guard + "\n\n#include <snag.h>\n\n";
    text += "/* The table " + description.table + ": its base, then one code per message. */\n";
    text += define(base_macro(description), width, description.base);
    error_code code = description.base;
    for (const Entry &entry : description.entries) {
        text += define(code_macro(description, entry), width, code++);
    }
    text += "\n#ifdef __cplusplus\nextern \"C\" {\n#endif\n\n";
    text += "extern const struct error_table " + table_object(description) + ";\n";
    text += "\n#ifdef __cplusplus\n}\n#endif\n\n#endif /* " + guard + " */\n";
    return text;
}

std::string c_source(const Generation &generation) {
    const Description &description = generation.description;
    const std::string messages = "error_messages_" + description.table;

    std::string text = c_first_line(generation);
    text += "#include \"" + generation.name + ".h\"\n\n";
    text += "static const char *const " + messages + "[] = {\n";
    for (const Entry &entry : description.entries) {
        text += "    /* " + code_macro(description, entry) + " */ " + c_string_literal(entry.text) +
                ",\n";
    }
    text += "};\n\n";
    text += "const struct error_table " + table_object(description) + " = {" + messages + ", " +
            base_macro(description) + ", " + std::to_string(description.entries.size()) + "};\n";
    return text;
}

} // namespace snag_gen

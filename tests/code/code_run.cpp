// SPDX-License-Identifier: MIT
#include "code_run.h"

#include <sstream>

namespace snag_code_test {

// Runs the tool that SNAG_CODE names as a child process, and builds the argument lists and
// expected lines its tests use. Both run functions put the bare name SNAG_ERRORS_PATH ahead of the
// caller's environment entries, so a value inherited from the developer's shell cannot add
// descriptions, while a later NAME=value entry can still set it.
code_run run_code(const std::vector<std::string> &arguments, std::vector<std::string> environment,
                  const std::string &stdout_path) {
    snag_test::child_options options;
    options.environment = {"SNAG_ERRORS_PATH"};
    options.environment.insert(options.environment.end(), environment.begin(), environment.end());
    return snag_test::run_tool(snag_test::tool_command(SNAG_CODE), arguments, options, stdout_path);
}

code_run run_code_with(const snag_test::child_options &options,
                       const std::vector<std::string> &arguments) {
    snag_test::child_options unset = options;
    unset.environment.insert(unset.environment.begin(), "SNAG_ERRORS_PATH");
    return snag_test::run_tool(snag_test::tool_command(SNAG_CODE), arguments, unset);
}

std::vector<std::string> fields_of(const std::string &line) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    // An empty field between two tabs is kept, but a tab at the very end adds no empty last field:
    // "5\t\t7\t" gives "5", "" and "7".
    for (std::string field; std::getline(in, field, '\t');) {
        fields.push_back(field);
    }
    return fields;
}

std::string output_from_files(const std::vector<std::string> &files,
                              const std::vector<std::string> &codes) {
    std::vector<std::string> arguments;
    for (const std::string &file : files) {
        arguments.insert(arguments.end(), {"-f", file});
    }
    arguments.insert(arguments.end(), codes.begin(), codes.end());
    return run_code(arguments).out;
}

std::vector<std::string> codes_of(error_code base, int count) {
    std::vector<std::string> codes;
    for (int i = 0; i < count; ++i) {
        codes.push_back(std::to_string(base + i));
    }
    return codes;
}

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The text is joined as it stands, so a caller passes it already escaped, as the tool prints it.
std::string line(error_code code, const std::string &table, int offset, const std::string &name,
                 const std::string &text) {
    return std::to_string(code) + "\t" + table + "\t" + std::to_string(offset) + "\t" + name +
           "\t" + text;
}

} // namespace snag_code_test

// SPDX-License-Identifier: MIT
#include "help_text.h"

#include "lines.h"

#include <algorithm>

namespace snag_test {

namespace {

// The option of a line of the list: what follows its indentation of two or
// six spaces up to the two spaces before the text; "" for a line of prose.
std::string option_of(const std::string &line) {
    const std::size_t from = line.find_first_not_of(' ');
    // A blank line gives npos and counts as prose, as does text at any other indentation or
    // without a leading dash.
    if (from == std::string::npos || (from != 2 && from != 6) || line[from] != '-') {
        return "";
    }
    // In "  -f, --file=FILE  Read" from is 2 and end is 17, so 15 characters are taken; the single
    // space after the comma does not end the option.
    const std::size_t end = line.find("  ", from);
    return line.substr(from, end == std::string::npos ? end : end - from);
}

} // namespace

std::string help_problems(const std::string &help, const std::string &program,
                          const std::vector<std::string> &options) {
    // Each problem adds a line and checking goes on, so one failure shows them all.
    std::string problems;
    // 7 is the length of "Usage: " and 1 the space after the program; compare shortens the range
    // by itself when help is too short.
    if (help.compare(0, 7 + program.size() + 1, "Usage: " + program + " ") != 0) {
        problems += "does not begin with the usage\n";
    }
    const std::string end = "\nFull documentation: man " + program + "\n";
    // The size is checked first because the subtraction would wrap around for a shorter help, and
    // compare would throw.
    if (help.size() < end.size() || help.compare(help.size() - end.size(), end.size(), end) != 0) {
        problems += "does not end with where the manual is\n";
    }
    std::vector<std::string> listed;
    for (const std::string &line : lines_of(help)) {
        // size() counts bytes, so a character of several bytes counts as more than one column.
        if (line.size() > 79) {
            problems += "longer than 79 columns: " + line + "\n";
        }
        const std::string option = option_of(line);
        if (option.empty()) {
            continue;
        }
        listed.push_back(option);
        if (line.find_first_not_of(' ', line.find(option) + option.size()) == std::string::npos) {
            problems += "no text after the option: " + line + "\n";
        }
    }
    // Names must match exactly, value part included; this loop finds missing options and the next
    // one extra ones.
    for (const std::string &option : options) {
        if (std::find(listed.begin(), listed.end(), option) == listed.end()) {
            problems += "does not list " + option + "\n";
        }
    }
    for (const std::string &option : listed) {
        if (std::find(options.begin(), options.end(), option) == options.end()) {
            problems += "lists an unexpected option " + option + "\n";
        }
    }
    return problems;
}

} // namespace snag_test

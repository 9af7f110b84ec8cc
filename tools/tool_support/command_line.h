// SPDX-License-Identifier: MIT
// What both tools do alike with their command lines: options parsed by
// getopt_long from one table per tool, which also makes --help, so that the
// help always lists what the tool takes.
#pragma once

#include "tool_error.h"

#include <functional>
#include <span>
#include <string>

namespace snag_tools {

// A command line that the tool cannot take: said in one line, with a
// pointer to --help.
class usage_error : public tool_error {
  public:
    explicit usage_error(const std::string &what) : tool_error(what, form::usage) {}
};

// One option: its long name (without the dashes), its letter or 0, the
// name of its value in the help (FILE) or nullptr when it takes none, what
// it does in one line of the help, and what taking it does. take gets the
// value, or an empty string.
struct command_option {
    const char *name;
    char letter;
    const char *value;
    const char *help;
    std::function<void(const std::string &value)> take;
};

struct program_help {
    const char *program; // snag-code
    const char *usage;   // the usage lines, each "PROGRAM ...", newline-separated
    const char *summary; // what the program does, in lines of at most 79 characters
    const char *release; // for --version
};

struct command_line_syntax {
    program_help help;
    std::span<const command_option> options;
    // Arguments that are not options, in order. Every argument after "--"
    // is one.
    std::function<void(const std::string &argument)> take_argument;
    // Whether an argument such as -12 or -0x1F is a negative number, not
    // options, wherever an option could begin.
    bool negative_numbers = false;
};

// Parses argv with getopt_long: -oVALUE and -o VALUE, --name=VALUE and
// --name VALUE, unambiguous prefixes of long names, "--" ending the options,
// options and arguments in any order (each taken in the order given).
// --help (-h) and --version are everyone's: when one comes, it prints the
// help or "PROGRAM RELEASE" on standard output and returns true at once.
// Throws usage_error for an unknown or ambiguous option or a missing or
// unwanted value, and lets what take throws through.
bool parse_command_line(int argc, char **argv, const command_line_syntax &syntax);

// The text of --help: the usage, the summary, one line per option with its
// value, and where the manual is.
std::string help_text(const program_help &help, std::span<const command_option> options);

// The file name that what (an option, or the argument it stands for) was
// given; an empty one is a usage_error, since opening it would say only "No
// such file or directory", and no file was named.
const std::string &given_file_name(const std::string &what, const std::string &name);

} // namespace snag_tools

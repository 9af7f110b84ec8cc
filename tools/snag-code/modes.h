// SPDX-License-Identifier: MIT
// What snag-code does once its command line is read: the query it was
// given, and run, which builds the catalogue and answers in the mode asked.
#pragma once

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace snag_tools {

// What the command line asks for; the arguments are codes unless a mode
// option says otherwise. A new mode is a value here, its line in main.cpp's
// table of options (made by mode()), its case in the checks after parsing,
// and its branch in run().
enum class query_mode { codes, name, search, check, annotate };

// One place where descriptions come from, in the order given.
struct description_source {
    std::string path;
    bool directory;
    bool may_be_missing;
};

struct command_line {
    query_mode mode = query_mode::codes;
    std::string mode_option; // the option that chose the mode, for diagnostics
    std::vector<description_source> sources;
    std::vector<std::string> binaries;     // read before every other source
    std::vector<pid_t> processes;          // and these before the binaries
    std::vector<std::string> arguments;    // codes, words or files
    std::optional<std::string> table_name; // of --name
    bool json = false;
    bool help = false; // -x
};

// Answers the command line on standard output, with warnings on standard
// error, and gives the exit status. Throws tool_error for what stops it.
int run(const command_line &options);

} // namespace snag_tools

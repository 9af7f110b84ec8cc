// SPDX-License-Identifier: MIT
// What both tools do alike with their command lines.
#pragma once

#include <string>

namespace snag_tools {

// A command line that the tool cannot take; said with the usage text.
struct usage_error {
    std::string what;
};

// When help or version is asked for, prints usage or "PROGRAM RELEASE" on
// standard output and returns true; otherwise prints nothing.
bool printed_help_or_version(bool help, bool version, const char *program, const char *release,
                             const char *usage);

} // namespace snag_tools

// SPDX-License-Identifier: MIT
#include "command_line.h"

#include <cstdio>

namespace snag_tools {

bool printed_help_or_version(bool help, bool version, const char *program, const char *release,
                             const char *usage) {
    if (help) {
        std::fputs(usage, stdout);
    } else if (version) {
        std::printf("%s %s\n", program, release);
    }
    return help || version;
}

} // namespace snag_tools

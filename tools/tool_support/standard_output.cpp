// SPDX-License-Identifier: MIT
#include "standard_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace snag_tools {

bool standard_output_written(const char *program) {
    // Cleared so that no stale reason is reported: when the flush succeeds but an earlier write
    // had failed, errno can stay 0, and the message then gives no reason.
    errno = 0;
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) {
        return true;
    }
    say_standard_output_unwritten(program, errno);
    return false;
}

void say_standard_output_unwritten(const char *program, int error) {
    std::fprintf(stderr, "%s: cannot write the standard output%s%s\n", program,
                 error != 0 ? ": " : "", error != 0 ? std::strerror(error) : "");
}

} // namespace snag_tools

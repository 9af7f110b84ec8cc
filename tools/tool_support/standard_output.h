// SPDX-License-Identifier: MIT
// The end of a tool's standard output: a write that failed there (a full
// disk, a closed pipe's reader gone) is an error, not a silent loss.
#pragma once

namespace snag_tools {

// Flushes standard output. When that, or any earlier write to it, failed,
// says so on standard error as "PROGRAM: cannot write the standard output:
// REASON" and returns false.
bool standard_output_written(const char *program);

} // namespace snag_tools

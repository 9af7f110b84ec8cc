// SPDX-License-Identifier: MIT
// The end of a tool's standard output: a write that failed there (a full
// disk, a closed pipe's reader gone) is an error, not a silent loss.
#pragma once

namespace snag_tools {

// Flushes standard output. When that, or any earlier write to it, failed,
// says so on standard error as "PROGRAM: cannot write the standard output:
// REASON" and returns false.
bool standard_output_written(const char *program);

// Says on standard error that standard output could not be written, and
// why (an errno value; 0 for no reason), as standard_output_written says
// it: for a program that writes to the descriptor itself.
void say_standard_output_unwritten(const char *program, int error);

} // namespace snag_tools

// SPDX-License-Identifier: MIT
// What the benchmarks of snag-code do with processes: a process that maps
// files for --pid to read, and a run of a program measured.
#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

namespace snag_bench {

// Says "PROGRAM: WHAT: the error of errno" and exits with 2.
[[noreturn]] void fail(const std::string &what);

// A process that maps each of paths (whole, or only its first page) until
// the descriptor that input is set to is closed; it is ready when this
// returns.
pid_t start_mapper(const std::vector<std::string> &paths, bool whole, int &input);

struct program_run {
    int status;     // as waitpid gives it
    long peak_kib;  // the peak resident size of the program and its children
    double seconds; // wall-clock time
};

// Runs program with arguments, its standard output (and, when quiet, its
// standard error) going to /dev/null, and waits for it.
program_run run_program(const std::string &program, const std::vector<std::string> &arguments,
                        bool quiet);

// The median of values (of an odd count, the middle one).
template <typename Value>
Value median(std::vector<Value> values);

} // namespace snag_bench

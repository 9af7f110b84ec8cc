// SPDX-License-Identifier: MIT
// A log of service lines, one in a hundred with a code of the table copy,
// written once per run to a temporary file for the filter benchmarks.
#pragma once

#include <cstddef>
#include <string>

namespace bench {

// The log's size: about 100 MB unless main sets another (the smoke run
// takes a small one, since it only proves that the benchmarks run).
inline constexpr std::size_t default_log_megabytes = 100;
void set_log_megabytes(std::size_t megabytes);

// The file, written at the first call and removed at exit, and its size.
const std::string &generated_log();
std::size_t generated_log_size();

} // namespace bench

// SPDX-License-Identifier: MIT
// What the tests of snag-code read, named once: the description files,
// the folder of binaries built for them, and the bases of their tables.
#pragma once

#include "code_run.h"
#include "codes.h"

#include <snag.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace snag_code_test {

inline const std::string copy_errors = SNAG_CODE_EXAMPLES "/copy.errors";
inline const std::string disk_errors = SNAG_CODE_GOLDEN "/disk.errors";
// Descriptions of tables that share an identity.
inline const std::string shared = SNAG_CODE_FIXTURES "/shared";
#ifdef SNAG_CODE_READS_BINARIES
inline const std::string plugin_errors = SNAG_CODE_PLUGIN_ERRORS;
inline const std::filesystem::path binaries = SNAG_CODE_BINARIES;
inline const std::string stripped_program = SNAG_CODE_BINARIES "/program.stripped";
#endif

inline constexpr error_code copy_base = snag_internal::base_of_name("copy");
inline constexpr error_code disk_base = snag_internal::base_of_name("disk");
inline constexpr error_code plug_base = snag_internal::base_of_name("plug");
inline const std::vector<std::string> plug_codes = codes_of(plug_base, 2);

// The bounds on the records of one binary, as the manual states them.
inline constexpr std::uint64_t record_bytes_bound = 16777216;
inline constexpr std::size_t record_ranges_bound = 4096;

} // namespace snag_code_test

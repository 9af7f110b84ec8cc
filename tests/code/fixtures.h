// SPDX-License-Identifier: MIT
// What the tests of snag-code read, named once: the description files,
// the directory of binaries built for them, and the bases of their tables.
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
// The directory of the descriptions below and of the binaries' own.
inline const std::string fixtures = SNAG_CODE_FIXTURES;
// The table copy again, described alike.
inline const std::string first_dir = SNAG_CODE_FIXTURES "/first";
// The table disk again, described differently.
inline const std::string other_dir = SNAG_CODE_FIXTURES "/other";
inline const std::string other_disk_errors = SNAG_CODE_FIXTURES "/other/disk.errors";
// Descriptions of tables that share an identity.
inline const std::string shared = SNAG_CODE_FIXTURES "/shared";
inline const std::string jcu9_errors = SNAG_CODE_FIXTURES "/shared/JCu9.errors";
inline const std::string ccu9_errors = SNAG_CODE_FIXTURES "/shared/CCu9.errors";
inline const std::string cu9_errors = SNAG_CODE_FIXTURES "/shared/Cu9.errors";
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

// SPDX-License-Identifier: MIT
// Files that are not regular files, for the tests of what the tools refuse.
#pragma once

#include <filesystem>

namespace snag_test {

// A Unix socket bound at path (and closed, so that nothing listens); false
// when none can be made there.
bool make_socket(const std::filesystem::path &path);

} // namespace snag_test

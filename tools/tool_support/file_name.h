// SPDX-License-Identifier: MIT
// The last part of a path, as both tools show and use it.
#pragma once

#include <string>

namespace snag_tools {

// What follows the last '/' of path, or the whole path when it has none.
inline std::string file_name_of(const std::string &path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace snag_tools

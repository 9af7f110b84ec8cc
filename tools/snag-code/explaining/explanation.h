// SPDX-License-Identifier: MIT
// What snag-code says about one code.
#pragma once

#include "catalogue.h"

#include <snag.h>

#include <optional>
#include <string>
#include <vector>

namespace snag_tools {

struct code_explanation {
    error_code code;
    std::string table; // the name that the code's bits show, or "errno"
    int offset;
    std::optional<std::string> name; // COPY_DISK_FULL, ENOENT
    std::string text;                // as the description or the C library has it
    bool explained;                  // false: a fallback text, and no name
    // Set when several tables share the code's identity: the file of the
    // one this explanation is through, and table is that one's name.
    std::optional<std::string> file;
    std::string help; // the entry's help lines joined by '\n', or empty
};

// A code through the descriptions, or for 0..255 the C library; the text of
// any other code is error_message's own fallback. A code whose identity
// several tables share has one explanation through each, in the order read.
std::vector<code_explanation> explain(error_code code, const table_catalogue &catalogue);

// A warning for each table that no description describes but whose codes
// share the identity of known tables, of the first of the codes that is
// one of it: the library cannot tell those tables apart, and answers for
// the code as for a known one, so its line looks explained.
std::vector<std::string> borrowed_identity_warnings(const std::vector<error_code> &codes,
                                                    const table_catalogue &catalogue);

// Every known code whose identifier, text or help contains each of the words,
// ignoring case: the system numbers that the C library names first, then
// the descriptions' entries in the order they were read.
std::vector<code_explanation> search(const std::vector<std::string> &words,
                                     const table_catalogue &catalogue);

} // namespace snag_tools

// SPDX-License-Identifier: MIT
// The descriptions that snag-code knows, in the order it was given them,
// and the table each code belongs to.
#pragma once

#include "description.h"

#include <snag.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace snag_tools {

struct KnownTable {
    Description description;
    std::string file;
};

// A description that does not parse, and where.
class DescriptionFileError : public std::runtime_error {
  public:
    DescriptionFileError(const std::string &file, const DescriptionError &error);
};

class Catalogue {
  public:
    // Reads one description; throws ReadError or DescriptionFileError. A
    // table that an earlier description gave already keeps that one; a
    // different description of it leaves a warning.
    void add_file(const std::string &path);

    // Every .errors file in dir, by name. A directory that cannot be read
    // throws ReadError, unless it is missing and may be.
    void add_directory(const std::string &dir, bool may_be_missing);

    // The description whose table the library would look a code up in, as
    // error_message compares them, or null.
    const KnownTable *table_of(error_code code) const;

    const std::vector<KnownTable> &tables() const { return tables_; }
    const std::vector<std::string> &warnings() const { return warnings_; }

  private:
    std::vector<KnownTable> tables_;
    std::map<error_code, std::size_t> index_of_identity_;
    std::vector<std::string> warnings_;
};

} // namespace snag_tools

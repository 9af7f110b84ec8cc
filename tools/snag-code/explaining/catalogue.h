// SPDX-License-Identifier: MIT
// The descriptions that snag-code knows, in the order it was given them,
// and the tables each code may belong to.
#pragma once

#include "description.h"

#include <snag.h>

#include <map>
#include <string>
#include <vector>

namespace snag_tools {

struct known_table {
    table_description description;
    std::string file;
};

// The tables and their files, for a message: "JCu9 (JCu9.errors)", or
// "A (a.errors), B (b.errors) and C (c.errors)".
std::string named_tables(const std::vector<const known_table *> &tables);

class table_catalogue {
  public:
    // Reads one description; throws read_error or description_file_error. A
    // table that an earlier description gave already keeps that one; a
    // different description of it leaves a warning. Another table of the
    // same identity is kept beside the first: see shared_identities.
    void add_file(const std::string &path);

    // A description read elsewhere (from a binary), the same way; `origin`
    // names it in warnings and stands for its file.
    void add_description(table_description description, const std::string &origin);

    // Every .errors file in dir that is a regular file and not hidden, by
    // name; one that cannot be read or parsed leaves a warning. A directory
    // that cannot be read throws read_error, unless it is missing and may be.
    void add_directory(const std::string &dir, bool may_be_missing);

    // The tables that the library may look a code up in, as error_message
    // compares them, in the order read: none, one, or several that it cannot
    // tell apart, of which the one registered last answers in a process.
    std::vector<const known_table *> tables_of(error_code code) const;

    // Each set of two or more tables that share an identity, in the order
    // their first tables were read.
    std::vector<std::vector<const known_table *>> shared_identities() const;

    // What shared_identities means for a process, a warning per set.
    std::vector<std::string> shared_identity_warnings() const;

    const std::vector<known_table> &tables() const { return tables_; }
    const std::vector<std::string> &warnings() const { return warnings_; }

  private:
    std::vector<known_table> tables_;
    std::map<error_code, std::vector<std::size_t>> indices_of_identity_;
    std::vector<std::string> warnings_;
};

} // namespace snag_tools

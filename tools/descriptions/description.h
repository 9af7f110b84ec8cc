// SPDX-License-Identifier: MIT
// A table description: the contents of a .errors file once read.
#pragma once

#include <snag.h>

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace snag_tools {

struct description_entry {
    std::string identifier; // without the prefix
    std::string text;       // the message's bytes, escapes resolved
    int line;
};

struct table_description {
    std::string table; // the table's name
    int table_line = 0;
    error_code base = 0;
    std::string prefix;
    std::vector<description_entry> entries; // entry i has offset i
};

// The most entries a table can have: one per offset.
extern const std::size_t max_entries;

// The longest message, in bytes: the longest string literal that every C99
// compiler must take.
extern const std::size_t max_message_length;

// What is wrong with a description, and on which line.
class description_error : public std::runtime_error {
  public:
    description_error(int line, const std::string &what) : std::runtime_error(what), line_(line) {}
    int line() const { return line_; }

  private:
    int line_;
};

// Reads a description; throws description_error at the first thing wrong.
table_description parse_description(std::string_view contents);

} // namespace snag_tools

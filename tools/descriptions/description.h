// SPDX-License-Identifier: MIT
// A table description: the contents of a .errors file once read.
#pragma once

#include "tool_error.h"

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
    std::string help; // the help lines, joined by '\n'; empty when there are none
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

// The longest help text of one entry, in bytes, its lines joined by '\n'.
extern const std::size_t max_help_length;

// What is wrong with a description, and on which line.
class description_error : public std::runtime_error {
  public:
    description_error(int line, const std::string &what) : std::runtime_error(what), line_(line) {}
    int line() const { return line_; }

  private:
    int line_;
};

// A description_error in a file, as both tools say it: "FILE:LINE: WHAT".
class description_file_error : public tool_error {
  public:
    description_file_error(const std::string &file, const description_error &error);
};

// The lines of a help text: none for an empty one.
std::vector<std::string_view> help_lines(std::string_view help);

// Reads a description; throws description_error at the first thing wrong.
table_description parse_description(std::string_view contents);

} // namespace snag_tools

// SPDX-License-Identifier: MIT
#include "catalogue.h"

#include "read_file.h"
#include "shown.h"
#include "tables/codes.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace snag_tools {

namespace {

namespace fs = std::filesystem;

// Collects table descriptions in the order given and finds the one that a code belongs to. A file
// is read, parsed and passed to add_description, which keeps the first description of each
// identity and turns a differing later one into a warning. The key is the same masked value of a
// base or of a code, so table_of is a single map search. The map holds positions in tables_, so
// tables must keep their places there.
constexpr std::string_view description_extension = ".errors";

// The bits of a base that tell tables apart.
error_code identity_of(error_code code) {
    return snag_internal::table_part_of(code) & snag_internal::identity_mask;
}

// Entries are compared in order, so the same ones rearranged count as different. Help lines and
// bases are left out of the comparison.
bool same_entries(const table_description &a, const table_description &b) {
    return a.table == b.table && a.prefix == b.prefix &&
           std::equal(a.entries.begin(), a.entries.end(), b.entries.begin(), b.entries.end(),
                      [](const description_entry &x, const description_entry &y) {
                          return x.identifier == y.identifier && x.text == y.text;
                      });
}

} // namespace

description_file_error::description_file_error(const std::string &file,
                                               const description_error &error)
    : std::runtime_error(shown(file) + ":" + std::to_string(error.line()) + ": " + error.what()) {}

void table_catalogue::add_file(const std::string &path) {
    const std::string contents = read_file(path);
    table_description description;
    try {
        description = parse_description(contents);
    } catch (const description_error &error) {
        throw description_file_error(path, error);
    }
    add_description(std::move(description), path);
}

void table_catalogue::add_description(table_description description, const std::string &origin) {
    // tables_.size() is the index that the new table gets from the push_back below. try_emplace
    // leaves an existing entry alone, so the first description stays.
    const auto [found, inserted] =
        index_of_identity_.try_emplace(identity_of(description.base), tables_.size());
    if (inserted) {
        tables_.push_back({std::move(description), origin});
        return;
    }
    const known_table &first = tables_[found->second];
    if (!same_entries(first.description, description)) {
        // Room for "0x", 16 hex digits and the terminating null, 19 characters in all.
        char base[24];
        std::snprintf(base, sizeof base, "0x%llX",
                      static_cast<unsigned long long>(description.base));
        warnings_.push_back(shown(origin) + " describes table " + description.table + " (" + base +
                            ") differently from " + shown(first.file) + "; it is ignored");
    }
}

void table_catalogue::add_directory(const std::string &dir, bool may_be_missing) {
    std::error_code error;
    fs::directory_iterator entries(dir, error);
    if (error) {
        if (may_be_missing && (error == std::errc::no_such_file_or_directory ||
                               error == std::errc::not_a_directory)) {
            return;
        }
        throw read_error("cannot read " + shown(dir) + ": " + error.message());
    }
    std::vector<std::string> files;
    for (const fs::directory_entry &entry : entries) {
        const std::string name = entry.path().filename().string();
        // The size test keeps the substr position in range and passes over a file named just
        // ".errors".
        if (name.size() > description_extension.size() && name.front() != '.' &&
            name.substr(name.size() - description_extension.size()) == description_extension &&
            !entry.is_directory(error)) {
            files.push_back(entry.path().string());
        }
    }
    // Directory order is unspecified; sorting makes it predictable which of two clashing
    // descriptions comes first and is kept.
    std::sort(files.begin(), files.end());
    for (const std::string &file : files) {
        add_file(file);
    }
}

// The pointer is into tables_, so adding another table may invalidate it.
const known_table *table_catalogue::table_of(error_code code) const {
    const auto found = index_of_identity_.find(identity_of(code));
    return found == index_of_identity_.end() ? nullptr : &tables_[found->second];
}

} // namespace snag_tools

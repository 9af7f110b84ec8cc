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

constexpr std::string_view description_extension = ".errors";

// The bits of a base that tell tables apart.
error_code identity_of(error_code code) {
    return snag_internal::table_part_of(code) & snag_internal::identity_mask;
}

bool same_entries(const Description &a, const Description &b) {
    return a.table == b.table && a.prefix == b.prefix &&
           std::equal(a.entries.begin(), a.entries.end(), b.entries.begin(), b.entries.end(),
                      [](const Entry &x, const Entry &y) {
                          return x.identifier == y.identifier && x.text == y.text;
                      });
}

} // namespace

DescriptionFileError::DescriptionFileError(const std::string &file, const DescriptionError &error)
    : std::runtime_error(shown(file) + ":" + std::to_string(error.line()) + ": " + error.what()) {}

void Catalogue::add_file(const std::string &path) {
    const std::string contents = read_file(path);
    Description description;
    try {
        description = parse_description(contents);
    } catch (const DescriptionError &error) {
        throw DescriptionFileError(path, error);
    }
    const auto [found, inserted] =
        index_of_identity_.try_emplace(identity_of(description.base), tables_.size());
    if (inserted) {
        tables_.push_back({std::move(description), path});
        return;
    }
    const KnownTable &first = tables_[found->second];
    if (!same_entries(first.description, description)) {
        char base[24];
        std::snprintf(base, sizeof base, "0x%llX",
                      static_cast<unsigned long long>(description.base));
        warnings_.push_back(shown(path) + " describes table " + description.table + " (" + base +
                            ") differently from " + shown(first.file) + "; it is ignored");
    }
}

void Catalogue::add_directory(const std::string &dir, bool may_be_missing) {
    std::error_code error;
    fs::directory_iterator entries(dir, error);
    if (error) {
        if (may_be_missing && (error == std::errc::no_such_file_or_directory ||
                               error == std::errc::not_a_directory)) {
            return;
        }
        throw ReadError("cannot read " + shown(dir) + ": " + error.message());
    }
    std::vector<std::string> files;
    for (const fs::directory_entry &entry : entries) {
        const std::string name = entry.path().filename().string();
        if (name.size() > description_extension.size() && name.front() != '.' &&
            name.substr(name.size() - description_extension.size()) == description_extension &&
            !entry.is_directory(error)) {
            files.push_back(entry.path().string());
        }
    }
    std::sort(files.begin(), files.end());
    for (const std::string &file : files) {
        add_file(file);
    }
}

const KnownTable *Catalogue::table_of(error_code code) const {
    const auto found = index_of_identity_.find(identity_of(code));
    return found == index_of_identity_.end() ? nullptr : &tables_[found->second];
}

} // namespace snag_tools

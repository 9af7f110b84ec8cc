// SPDX-License-Identifier: MIT
#include "catalogue.h"

#include "codes.h"
#include "hex.h"
#include "read_file.h"
#include "shown.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

namespace snag_tools {

namespace {

namespace fs = std::filesystem;

// Keeps every distinct table that the descriptions give, including several with one identity, and
// reports which of them cannot be told apart. Descriptions come from files, directories or a
// caller that parsed them elsewhere, and all pass through add_description. It files each table's
// position in tables_ under its identity, and tables_of turns those positions back into pointers.
// The shared-identity reports are built from these lookups when asked for, so they cover what has
// been added by then.
constexpr std::string_view description_extension = ".errors";

// The caller has matched the bases already. Help is not compared, so a description that differs in
// its help alone is dropped without a warning.
bool same_entries(const table_description &a, const table_description &b) {
    return a.table == b.table && a.prefix == b.prefix &&
           std::equal(a.entries.begin(), a.entries.end(), b.entries.begin(), b.entries.end(),
                      [](const description_entry &x, const description_entry &y) {
                          return x.identifier == y.identifier && x.text == y.text;
                      });
}

} // namespace

// With three tables, the second follows ", " and the third, where i + 1 equals the size, follows "
// and ". An empty list gives an empty string.
std::string named_tables(const std::vector<const known_table *> &tables) {
    std::string named;
    for (std::size_t i = 0; i < tables.size(); ++i) {
        if (i > 0) {
            named += i + 1 == tables.size() ? " and " : ", ";
        }
        named += tables[i]->description.table + " (" + shown_file(tables[i]->file) + ")";
    }
    return named;
}

void table_catalogue::add_file(const std::string &path) {
    const std::string contents = read_description(path);
    table_description description;
    try {
        description = parse_description(contents);
    } catch (const description_error &error) {
        throw description_file_error(path, error);
    }
    add_description(std::move(description), path);
}

void table_catalogue::add_description(table_description description, const std::string &origin) {
    // For a new identity, operator[] creates an empty list, the loop does nothing and the table is
    // added below.
    std::vector<std::size_t> &same_identity =
        indices_of_identity_[snag_internal::identity_of(description.base)];
    for (const std::size_t index : same_identity) {
        const known_table &earlier = tables_[index];
        // Same identity but another base means another table, which does not clash with this one.
        if (earlier.description.base != description.base) {
            continue;
        }
        if (!same_entries(earlier.description, description)) {
            warnings_.push_back(shown_file(origin) + " describes table " + description.table +
                                " (" + hex(description.base) + ") differently from " +
                                shown_file(earlier.file) + "; it is ignored");
        }
        // A base already known ends here whether or not the entries agree, so tables_ holds each
        // base once.
        return;
    }
    // The index is taken before push_back, while size() is still the position that the new table
    // will have.
    same_identity.push_back(tables_.size());
    tables_.push_back({std::move(description), origin});
}

void table_catalogue::add_directory(const std::string &dir, bool may_be_missing) {
    std::error_code error;
    fs::directory_iterator entries(dir, error);
    if (error) {
        if (may_be_missing && (error == std::errc::no_such_file_or_directory ||
                               error == std::errc::not_a_directory)) {
            return;
        }
        throw read_error("cannot read " + shown_file(dir) + ": " + error.message());
    }
    std::vector<std::string> files;
    for (const fs::directory_entry &entry : entries) {
        // Hidden files are left alone, and so is all that is not a regular
        // file (through a link, too): a FIFO would block, a device never end.
        const std::string name = entry.path().filename().string();
        // The size test keeps the substr position in range. When the file's status cannot be read,
        // as for a dangling link, is_regular_file gives false and the name is skipped without a
        // warning.
        if (name.size() > description_extension.size() && name.front() != '.' &&
            name.substr(name.size() - description_extension.size()) == description_extension &&
            entry.is_regular_file(error)) {
            files.push_back(entry.path().string());
        }
    }
    // Directory order is unspecified, while the order of reading decides which description of a
    // base is kept and how tables are listed.
    std::sort(files.begin(), files.end());
    // A file found here that cannot be read or parsed must not hide the
    // others: it is a warning, not an error.
    const auto ignore = [this](const std::exception &failure) {
        warnings_.push_back(std::string(failure.what()) + "; it is ignored");
    };
    for (const std::string &file : files) {
        // add_file throws these before it stores anything, so a failed file leaves the tables as
        // they were. Other exceptions still end the reading.
        try {
            add_file(file);
        } catch (const read_error &failure) {
            ignore(failure);
        } catch (const description_file_error &failure) {
            ignore(failure);
        }
    }
}

// The pointers are into tables_, and adding a table may move its elements: use them before the
// next add.
std::vector<const known_table *> table_catalogue::tables_of(error_code code) const {
    std::vector<const known_table *> found;
    if (const auto same_identity = indices_of_identity_.find(snag_internal::identity_of(code));
        same_identity != indices_of_identity_.end()) {
        for (const std::size_t index : same_identity->second) {
            found.push_back(&tables_[index]);
        }
    }
    return found;
}

std::vector<std::vector<const known_table *>> table_catalogue::shared_identities() const {
    std::vector<std::vector<const known_table *>> shared;
    for (const known_table &known : tables_) {
        std::vector<const known_table *> same_identity = tables_of(known.description.base);
        // Each set is reported once, at its first table. If tables 0 and 2 share an identity, both
        // get the same list, but its front is table 0, so table 2 adds nothing.
        if (same_identity.size() > 1 && same_identity.front() == &known) {
            shared.push_back(std::move(same_identity));
        }
    }
    return shared;
}

std::vector<std::string> table_catalogue::shared_identity_warnings() const {
    std::vector<std::string> said;
    for (const std::vector<const known_table *> &tables : shared_identities()) {
        std::string warning = "tables " + named_tables(tables);
        const bool two = tables.size() == 2;
        warning += " share the identity " +
                   hex(snag_internal::identity_of(tables.front()->description.base)) +
                   ", so the library cannot tell them apart: in a process that registers " +
                   (two ? "both" : "several") + ", the one registered last answers for " +
                   (two ? "both" : "all of them");
        said.push_back(std::move(warning));
    }
    return said;
}

} // namespace snag_tools

// SPDX-License-Identifier: MIT
#include "binary_sources.h"

#include "elf_records.h"
#include "embedded_record.h"
#include "process_binaries.h"
#include "read_file.h"
#include "records_in_child.h"
#include "shown.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace snag_tools {

namespace {

// The tables of one file, parsed as its records come, for the catalogue
// once the file has been read whole. An archive's records are its members',
// each named as its mark says.
class file_tables {
  public:
    explicit file_tables(std::string name) : name_(std::move(name)) {}

    // Throws description_file_error for a damaged record.
    void add_record(std::string_view record) {
        if (const std::optional<std::string_view> member = marked_member(record)) {
            name_ = *member;
            records_of_name_ = 0;
            return;
        }
        ++records_;
        ++records_of_name_;
        const std::string origin = name_ + " (record " + std::to_string(records_of_name_) + ")";
        std::optional<table_description> description;
        try {
            description = description_of_record(record);
        } catch (const description_error &error) {
            throw description_file_error(origin, error);
        }
        if (description) {
            descriptions_.push_back({std::move(*description), name_});
        } else {
            warnings_.push_back(shown_file(origin) +
                                " is a table description of a newer format; it is ignored");
        }
    }

    // Returns how many records there were.
    std::size_t add_to(table_catalogue &catalogue, std::vector<std::string> &warnings) {
        for (auto &[description, origin] : descriptions_) {
            catalogue.add_description(std::move(description), origin);
        }
        warnings.insert(warnings.end(), warnings_.begin(), warnings_.end());
        return records_;
    }

  private:
    std::string name_; // of the file, or of the member being read
    std::vector<std::pair<table_description, std::string>> descriptions_;
    std::vector<std::string> warnings_;
    std::size_t records_ = 0;
    std::size_t records_of_name_ = 0;
};

file_reading read_tables(const file_opener &open, const std::string &name,
                         const record_bounds &bounds, file_tables &tables) {
    return read_in_child(open, name, bounds,
                         [&tables](std::string_view record) { tables.add_record(record); });
}

// The files that the process maps; a process that cannot be read stops
// snag-code as any other input that cannot be read does.
std::vector<mapped_file> mapped_files_of(pid_t pid) {
    try {
        return files_of_process(pid);
    } catch (const process_error &error) {
        throw tool_error(error.what());
    }
}

} // namespace

void add_binary(table_catalogue &catalogue, const std::string &path,
                std::vector<std::string> &warnings) {
    file_tables tables(path);
    const file_reading reading =
        read_tables([&path] { return open_regular_file(path); }, path, file_record_bounds, tables);
    switch (reading.outcome) {
    case read_outcome::read:
    case read_outcome::passed:
        break;
    case read_outcome::not_elf:
        throw not_elf_error(reading.message);
    default:
        throw binary_error(reading.message);
    }
    if (tables.add_to(catalogue, warnings) == 0) {
        warnings.push_back(shown_file(path) + " holds no table descriptions");
    }
}

void add_process(table_catalogue &catalogue, pid_t pid, std::vector<std::string> &warnings) {
    const std::string process = "process " + std::to_string(pid);
    std::size_t found = 0;
    std::uint64_t bytes_left = max_process_record_bytes;
    for (const mapped_file &file : mapped_files_of(pid)) {
        file_tables tables(file.path);
        const record_bounds bounds{std::min(file_record_bounds.max_bytes, bytes_left),
                                   file_record_bounds.max_sections};
        file_reading reading{read_outcome::failed, {}};
        try {
            reading = read_tables([pid, &file] { return open_mapped_file(pid, file); }, file.path,
                                  bounds, tables);
        } catch (const description_file_error &error) {
            warnings.push_back(std::string(error.what()) + "; the file is ignored");
            continue;
        }
        switch (reading.outcome) {
        case read_outcome::read:
            bytes_left -= reading.bytes;
            found += tables.add_to(catalogue, warnings);
            break;
        case read_outcome::passed:
        case read_outcome::not_elf:
            break;
        case read_outcome::too_large:
            warnings.push_back(
                bounds.max_bytes < file_record_bounds.max_bytes
                    ? shown_file(file.path) + " is not read: with it, the files of " + process +
                          " would hold more than " + std::to_string(max_process_record_bytes) +
                          " bytes of table descriptions"
                    : reading.message);
            break;
        case read_outcome::failed:
            warnings.push_back(reading.message);
            break;
        }
    }
    if (found == 0) {
        warnings.push_back(process + " holds no table descriptions in the files it has mapped");
    }
}

} // namespace snag_tools

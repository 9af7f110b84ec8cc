// SPDX-License-Identifier: MIT
#include "binary_sources.h"

#include "elf_records.h"
#include "embedded_record.h"
#include "process_binaries.h"
#include "read_file.h"
#include "shown.h"

#include <optional>

namespace snag_tools {

namespace {

// The largest binary read whole: more than any program's, with its debugging
// information.
constexpr std::size_t max_binary_size = std::size_t{4} << 30;

// Adds the tables of the records; returns how many there were.
std::size_t add_records(table_catalogue &catalogue, const std::vector<std::string> &records,
                        const std::string &name, std::vector<std::string> &warnings) {
    for (std::size_t i = 0; i < records.size(); ++i) {
        // Records are numbered from 1 in messages, so the record at index 0 is "(record 1)".
        const std::string origin = name + " (record " + std::to_string(i + 1) + ")";
        std::optional<table_description> description;
        try {
            description = description_of_record(records[i]);
        } catch (const description_error &error) {
            // The error gains the record's origin and ends the loop; tables of earlier records are
            // already in the catalogue by then.
            throw description_file_error(origin, error);
        }
        if (description) {
            catalogue.add_description(std::move(*description), name);
        } else {
            warnings.push_back(shown(origin) +
                               " is a table description of a newer format; it is ignored");
        }
    }
    // Records of a newer format count too, so a binary that has only those gets their warnings but
    // not the one about holding no table descriptions.
    return records.size();
}

} // namespace

void add_binary(table_catalogue &catalogue, const std::string &path,
                std::vector<std::string> &warnings) {
    // The records are strings of their own, so the image, a temporary that may be gigabytes, is
    // freed at the end of this statement.
    const std::vector<std::string> records =
        description_records_in_image(read_file(path, max_binary_size), path);
    if (add_records(catalogue, records, path, warnings) == 0) {
        warnings.push_back(shown(path) + " holds no table descriptions");
    }
}

void add_process(table_catalogue &catalogue, pid_t pid, std::vector<std::string> &warnings) {
    process_files process = files_of_process(pid);
    warnings.insert(warnings.end(), process.warnings.begin(), process.warnings.end());
    std::size_t found = 0;
    for (const mapped_file &file : process.files) {
        try {
            // The records are extracted before any is added, so a file whose extraction throws
            // adds nothing to the catalogue or to found. The try block is inside the loop, so the
            // errors caught here cost one file and the remaining ones are still searched.
            found += add_records(catalogue, description_records(file.fd(), file.name()),
                                 file.name(), warnings);
        } catch (const not_elf_error &) {
        } catch (const binary_error &error) {
            // A file that is not ELF never gets here: the handler above takes it without a
            // warning, since a process may map plain data files as well.
            warnings.push_back(error.what());
        }
    }
    if (found == 0) {
        warnings.push_back("process " + std::to_string(pid) +
                           " holds no table descriptions in the files it has mapped");
    }
}

} // namespace snag_tools

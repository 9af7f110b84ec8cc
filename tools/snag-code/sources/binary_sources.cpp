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
        // A mark is no record: it is not counted, and it only renames what follows. After the mark
        // for lib.a(x.o), the next record's origin reads "lib.a(x.o) (record 1)", whatever came
        // before it.
        if (const std::optional<std::string_view> member = marked_member(record)) {
            name_ = *member;
            records_of_name_ = 0;
            return;
        }
        // Two counts are kept: this one runs over the whole file and is what add_to returns, while
        // the other restarts at each mark and only numbers records in messages. Both rise before
        // parsing, so a record of a newer format counts too, and a file with nothing else is not
        // also reported as holding no descriptions.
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
            // The name is copied, not moved, because later records of the same file or member
            // still need it.
            descriptions_.push_back({std::move(*description), name_});
        } else {
            warnings_.push_back(shown_file(origin) +
                                " is a table description of a newer format; it is ignored");
        }
    }

    // Returns how many records there were.
    std::size_t add_to(table_catalogue &catalogue, std::vector<std::string> &warnings) {
        // The descriptions are moved out, so this may be called only once for each object.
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

// A mapped file's tables, or why the file is ignored: a damaged record
// spoils its file alone.
struct mapped_tables {
    file_tables tables;
    // Set at the first damaged record and never cleared; it holds the finished warning.
    std::optional<std::string> damage;
};

} // namespace

void add_binary(table_catalogue &catalogue, const std::string &path,
                std::vector<std::string> &warnings) {
    file_tables tables(path);
    files_to_read binary;
    binary.names = {path};
    binary.open = [&path](std::size_t) { return open_regular_file(path); };
    // The reading is copied out because the vector it comes from is gone at the end of this
    // statement. With a single name to read, the only index is 0, so the callback ignores its own.
    const file_reading reading = read_in_children(
        binary, [&tables](std::size_t, std::string_view record) { tables.add_record(record); })[0];
    switch (reading.outcome) {
    case read_outcome::read:
    case read_outcome::passed:
        break;
    // The outcome is turned back into an exception type, so that a caller can tell a file that is
    // not ELF from one that is damaged or unreadable.
    case read_outcome::not_elf:
        throw not_elf_error(reading.message);
    default:
        throw binary_error(reading.message);
    }
    // The catalogue is first touched here, after every failing outcome has thrown, so a file that
    // could not be read leaves no tables behind.
    if (tables.add_to(catalogue, warnings) == 0) {
        warnings.push_back(shown_file(path) + " holds no table descriptions");
    }
}

void add_process(table_catalogue &catalogue, pid_t pid, std::vector<std::string> &warnings) {
    const std::string process = "process " + std::to_string(pid);
    const std::vector<mapped_file> mapped = files_of_process(pid);
    files_to_read files;
    // The names, the tables and the mapped files share one index, which the callbacks and the
    // readings below use too; an entry skipped in one would shift the others.
    std::vector<mapped_tables> tables;
    for (const mapped_file &file : mapped) {
        files.names.push_back(file.path);
        tables.push_back({file_tables(file.path), std::nullopt});
    }
    files.open = [pid, &mapped](std::size_t file) { return open_mapped_file(pid, mapped[file]); };
    files.max_total_bytes = max_process_record_bytes;
    const std::vector<file_reading> readings =
        read_in_children(files, [&tables](std::size_t file, std::string_view record) {
            mapped_tables &of_file = tables[file];
            // Once a file is damaged, its remaining records are dropped unparsed, while those of
            // other files are still taken.
            if (of_file.damage) {
                return;
            }
            try {
                of_file.tables.add_record(record);
            } catch (const description_file_error &error) {
                // Catching the error here keeps one bad file from ending the whole reading. Tables
                // parsed before the damage stay in of_file but are never added, as the loop below
                // skips add_to for it.
                of_file.damage = std::string(error.what()) + "; the file is ignored";
            }
        });
    std::size_t found = 0;
    std::size_t out_of_time = 0;
    for (std::size_t file = 0; file < readings.size(); ++file) {
        const file_reading &reading = readings[file];
        const std::string &path = mapped[file].path;
        switch (reading.outcome) {
        case read_outcome::read:
            if (tables[file].damage) {
                warnings.push_back(*tables[file].damage);
            } else {
                found += tables[file].tables.add_to(catalogue, warnings);
            }
            break;
        case read_outcome::passed:
        case read_outcome::not_elf:
            break;
        case read_outcome::too_large:
            // A bound below that for a single file means that the total for the process had less
            // than that left. If 60 of its 64 MiB were used, the file would be held to 4 MiB, and
            // the message blames the total rather than the file.
            warnings.push_back(reading.max_bytes < file_record_bounds.max_bytes
                                   ? shown_file(path) + " is not read: with it, the files of " +
                                         process + " would hold more than " +
                                         std::to_string(max_process_record_bytes) +
                                         " bytes of table descriptions"
                                   : reading.message);
            break;
        case read_outcome::failed:
            warnings.push_back(reading.message);
            break;
        case read_outcome::out_of_time:
            // Only counted here, so that many slow files give one warning and not one each.
            ++out_of_time;
            break;
        }
    }
    if (out_of_time > 0) {
        warnings.push_back(std::to_string(out_of_time) + " of the files of " + process +
                           " are not read: they kept their readers waiting for " +
                           std::to_string(all_files_wait_seconds) + " seconds in all");
    }
    // This also holds when the only files with records were damaged or refused, so the warning can
    // follow theirs.
    if (found == 0) {
        warnings.push_back(process + " holds no table descriptions in the files it has mapped");
    }
}

} // namespace snag_tools

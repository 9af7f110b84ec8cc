// SPDX-License-Identifier: MIT
// snag-code reading binaries that are legal ELF but not as snag-gen and the
// everyday linkers make them: each through --binary and, where a program
// can load it, through --pid of a program that did.
#include "background_program.h"
#include "code_run.h"
#include "codes.h"
#include "elf_image.h"
#include "elf_sections.h"
#include "fixtures.h"
#include "scratch_dir.h"

#include "description.h"
#include "embedded_record.h"

#include <gtest/gtest.h>

#include <elf.h>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

#ifdef SNAG_CODE_READS_BINARIES

namespace fs = std::filesystem;
using namespace snag_code_test;

std::string code_of(std::string_view table, int offset) {
    return std::to_string(snag_internal::base_of_name(table) + offset);
}

// The table of the libraries here, which the program that loads them lacks.

// What snag-code does with a binary: its exit status, its output for the
// codes, which is the output of -f for each of described_by, and exactly
// these lines on standard error, where @ stands for the binary as snag-code
// names it. A binary that cannot be read prints nothing.
struct outcome {
    int status;
    std::vector<std::string> described_by;
    std::string err;
};

struct unusual_binary {
    std::string label;
    std::string path;
    std::vector<std::string> codes;
    outcome by_binary;
    std::optional<outcome> in_process; // when a program can load it
};

std::string named(std::string text, const std::string &name) {
    for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at)) {
        text.replace(at, 1, name);
        at += name.size();
    }
    return text;
}

void expect_outcome(const std::vector<std::string> &source, const std::string &name,
                    const std::vector<std::string> &codes, const outcome &expected) {
    std::string expected_out;
    if (expected.status != 2) {
        expected_out = output_from_files(expected.described_by, codes);
        ASSERT_NE(expected_out, "");
    }
    const auto run = run_code(joined(source, codes));
    EXPECT_EQ(run.status, expected.status) << run.err;
    EXPECT_EQ(run.out, expected_out);
    EXPECT_EQ(run.err, named(expected.err, name));
}

// A copy of the binary cut inside its first section header: its headers
// and segments are whole, so a program still loads it.
std::string cut_in_first_section_header(const fs::path &binary, const snag_test::scratch_dir &dir) {
    const std::string elf = snag_test::contents_of(binary);
    const std::string cut = dir.file("cut_" + binary.filename().string());
    snag_test::write_file(cut, elf.substr(0, elf_header_of(elf).e_shoff + 10));
    return cut;
}

std::vector<unusual_binary> unusual_binaries(const snag_test::scratch_dir &dir) {
    const outcome explained{0, {plugin_errors}, ""};
    const std::string newer =
        "snag-code: warning: @ (record N) is a table description of a newer format; it is "
        "ignored\n";
    std::string newer_records;
    for (const char record : {'1', '3', '4', '5', '6'}) {
        std::string warning = newer;
        warning[warning.find('N')] = record;
        newer_records += warning;
    }
    const std::string truncated = "@: truncated ELF file: its section headers end past it\n";
    const outcome cut_read{2, {}, "snag-code: " + truncated};
    const outcome cut_mapped{1, {}, "snag-code: warning: " + truncated};
    return {
        {"NUL bytes before, between and after the records",
         (binaries / "padded.so").string(),
         {plug_codes[0], plug_codes[1], code_of("disk", 0), code_of("disk", 13)},
         {0, {plugin_errors, disk_errors}, ""},
         outcome{0, {plugin_errors, disk_errors}, ""}},
        // Each skipped with its warning; its table is not known.
        {"records of newer formats around one of the current",
         (binaries / "newer_format.so").string(),
         {plug_codes[0], plug_codes[1], code_of("newr", 0)},
         {1, {plugin_errors}, newer_records},
         outcome{1, {plugin_errors}, newer_records}},
        // Its sections keep their headers but hold no bytes.
        {"a separate debug file",
         (binaries / "plugin.debug").string(),
         plug_codes,
         {1, {}, "snag-code: warning: @ holds no table descriptions\n"},
         std::nullopt},
        {"more sections than the ELF header counts", (binaries / "many_sections.so").string(),
         plug_codes, explained, explained},
        {"a binary of 20 MiB", (binaries / "big.so").string(), plug_codes, explained, explained},
        {"cut inside its first section header", cut_in_first_section_header(SNAG_CODE_PLUGIN, dir),
         plug_codes, cut_read, cut_mapped},
        // There the first header holds the count of sections.
        {"with more sections than the header counts, cut inside its first section header",
         cut_in_first_section_header(binaries / "many_sections.so", dir), plug_codes, cut_read,
         cut_mapped},
    };
}

TEST(SnagCodeUnusualBinaries, ReadsEachBinaryAsTheManualSays) {
    const snag_test::scratch_dir dir;
    for (const unusual_binary &binary : unusual_binaries(dir)) {
        SCOPED_TRACE(binary.label);
        expect_outcome({"--binary", binary.path}, binary.path, binary.codes, binary.by_binary);
    }
}

TEST(SnagCodeUnusualBinaries, ReadsEachBinaryThatAProcessLoaded) {
    const snag_test::scratch_dir dir;
    for (const unusual_binary &binary : unusual_binaries(dir)) {
        if (!binary.in_process) {
            continue;
        }
        SCOPED_TRACE(binary.label);
        const background_program program((binaries / "program.stripped").string(), {binary.path});
        ASSERT_TRUE(program.ready());
        // As /proc/PID/maps names it.
        const std::string mapped = fs::canonical(binary.path).string();
        expect_outcome({"--pid", program.pid()}, mapped, binary.codes, *binary.in_process);
    }
}

// What the tests above rely on, lest a compiler or linker that makes them
// otherwise leave a case that tests nothing.
TEST(SnagCodeUnusualBinaries, TheFixturesAreWhatTheirCasesSay) {
    const auto record_section = [](const std::string &elf) {
        return section_header_at(elf, section_header_named(elf, "snag_descriptions").value());
    };

    const std::string padded = snag_test::contents_of(binaries / "padded.so");
    const Elf64_Shdr records = record_section(padded);
    const std::string bytes = padded.substr(records.sh_offset, records.sh_size);
    EXPECT_EQ(bytes.front(), '\0');
    EXPECT_EQ(bytes.back(), '\0');
    // Both records come after NUL bytes that are not their own ends.
    const std::string record_start = std::string(2, '\0') + "# snag table description 1\n";
    const std::size_t first = bytes.find(record_start);
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(bytes.find(record_start, first + 1), std::string::npos);

    const std::string debug = snag_test::contents_of(binaries / "plugin.debug");
    EXPECT_EQ(record_section(debug).sh_type, SHT_NOBITS);

    const std::string many = snag_test::contents_of(binaries / "many_sections.so");
    const Elf64_Ehdr many_header = elf_header_of(many);
    EXPECT_EQ(many_header.e_shnum, 0);
    EXPECT_EQ(many_header.e_shstrndx, SHN_XINDEX);
    EXPECT_GT(section_header_at(many, many_header.e_shoff).sh_size, SHN_LORESERVE);

    // Past the 16 MiB that a description may have.
    const std::string big = snag_test::contents_of(binaries / "big.so");
    EXPECT_GT(record_section(big).sh_offset, std::size_t{16} << 20);
}

// Records exactly at the bounds on one binary are read; a byte more is
// refused (a range more is refused by the bounded reading's test of 4097).
// The bytes past the record lie in a sparse file's hole: NUL bytes, which
// count but hold no record.
TEST(SnagCodeUnusualBinaries, ReadsRecordsExactlyUpToTheirBounds) {
    const std::string record = snag_tools::description_record(
        snag_tools::parse_description(snag_test::contents_of(disk_errors)));
    const auto section_of = [](const std::string &bytes) {
        snag_test::elf_section section;
        section.name = snag_tools::record_section;
        section.bytes = bytes;
        return section;
    };
    // Past every image of the cases.
    const std::uint64_t hole = std::uint64_t{1} << 20;
    const auto record_and_hole = [&](std::uint64_t hole_size) {
        snag_test::elf_section in_hole = section_of("");
        in_hole.at_range = true;
        in_hole.offset = hole;
        in_hole.size = hole_size;
        return std::vector<snag_test::elf_section>{section_of(record), in_hole};
    };
    std::vector<snag_test::elf_section> most_ranges(record_ranges_bound - 1,
                                                    section_of(std::string(1, '\0')));
    most_ranges.push_back(section_of(record));
    const outcome explained{0, {disk_errors}, ""};
    const struct {
        const char *what;
        std::vector<snag_test::elf_section> sections;
        outcome expected;
    } cases[] = {
        {"4096 ranges", most_ranges, explained},
        {"16 MiB", record_and_hole(record_bytes_bound - record.size()), explained},
        {"a byte past 16 MiB",
         record_and_hole(record_bytes_bound - record.size() + 1),
         {2,
          {},
          "snag-code: @: its table descriptions take more than " +
              std::to_string(record_bytes_bound) + " bytes\n"}},
    };
    const snag_test::scratch_dir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string image = snag_test::elf_image(c.sections);
        ASSERT_LT(image.size(), hole);
        const std::string file = dir.file("bounds");
        snag_test::write_file(file, image);
        ASSERT_EQ(truncate(file.c_str(), static_cast<off_t>(hole + record_bytes_bound)), 0);
        expect_outcome({"--binary", file}, file, {code_of("disk", 0), code_of("disk", 13)},
                       c.expected);
    }
}

// Read through its descriptor, as every binary is: a reader that takes the
// file whole into memory once refused it ("invalid file descriptor").
TEST(SnagCodeUnusualBinaries, ReadsABigEndianBinaryWithMoreSectionsThanTheHeaderCounts) {
#ifndef SNAG_CODE_AARCH64_FIXTURES
    GTEST_SKIP() << "no AArch64 cross compiler (aarch64-linux-gnu-gcc) to build it";
#endif
    const std::string binary = (binaries / "many_sections_be.so").string();
    expect_outcome({"--binary", binary}, binary, plug_codes, {0, {plugin_errors}, ""});
}

#endif

} // namespace

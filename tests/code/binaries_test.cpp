// SPDX-License-Identifier: MIT
// snag-code explaining codes from the descriptions recorded in binaries:
// files of every build (--binary) and running processes (--pid). What it
// prints from a record must be what it prints from the description file.
#include "background_program.h"
#include "child_process.h"
#include "code_run.h"
#include "codes.h"
#include "elf_image.h"
#include "elf_sections.h"
#include "fixtures.h"
#include "reachable_copy.h"
#include "scratch_dir.h"

#include "description.h"
#include "embedded_record.h"
#include "shown.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <elf.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/types.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using snag_code_test::background_program;
using snag_code_test::codes_of;
using snag_code_test::env;
using snag_code_test::joined;
using snag_code_test::run_code;

#ifdef SNAG_CODE_READS_BINARIES

using snag_code_test::binaries;
using snag_code_test::copy_base;
using snag_code_test::copy_errors;
using snag_code_test::disk_base;
using snag_code_test::disk_errors;
using snag_code_test::other_disk_errors;
using snag_code_test::plug_base;
using snag_code_test::plugin_errors;
using snag_code_test::stripped_program;

// Runs snag-code on ELF files and on live processes and compares its status, output and messages
// with those expected. Where a binary should explain codes, the reference is a second run on the
// description files, made by expect_explained_as_by_files. A test of a process starts a
// background_program and asserts that it is ready before passing its pid on. Other inputs are made
// in a scratch directory, by wrapping a record in a small ELF image or by patching bytes of a copy
// of the program. Without an ELF reader, the tests left are the one of the refusal and the last,
// on bad options.
constexpr int disk_entries = 14;
constexpr int plug_entries = 2;

// snag-code's output for codes from a source must be, in both forms and
// with help, its output from the description files, with status 0 and
// nothing on stderr.
void expect_explained_as_by_files(const std::vector<std::string> &source,
                                  const std::vector<std::string> &files,
                                  const std::vector<std::string> &codes) {
    // Plain, JSON, and each again with -x. The form goes into both command lines, so that the two
    // runs differ in nothing but where the descriptions come from.
    for (const std::vector<std::string> &form :
         {std::vector<std::string>{}, {"--json"}, {"-x"}, {"--json", "-x"}}) {
        const auto expected = run_code(joined(joined(files, form), codes));
        // A failed reference run leaves nothing to compare with. The assertion returns from this
        // helper alone, and the test that called it goes on.
        ASSERT_EQ(expected.status, 0) << expected.err;
        const auto run = run_code(joined(joined(source, form), codes));
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out, expected.out);
    }
}

TEST(SnagCodeBinaries, ExplainsAStrippedProgramAsItsDescriptionDoes) {
    expect_explained_as_by_files({"--binary", stripped_program}, {"-f", disk_errors},
                                 codes_of(disk_base, disk_entries));
}

TEST(SnagCodeBinaries, ExplainsARunningProgramAndTheLibraryItLoaded) {
    // The program loads its arguments with dlopen before it says "ready", so the plugin is mapped
    // by the time the pid is used. The disk codes can then come from the executable and the plug
    // codes from the library.
    background_program program(stripped_program, {SNAG_CODE_PLUGIN});
    ASSERT_TRUE(program.ready());
    expect_explained_as_by_files(
        {"--pid", program.pid()}, {"-f", disk_errors, "-f", plugin_errors},
        joined(codes_of(disk_base, disk_entries), codes_of(plug_base, plug_entries)));

    // A table that the process does not have: the library's fallback.
    const error_code other = snag_internal::base_of_name("zz") + 1;
    const auto run = run_code({"--pid", program.pid(), std::to_string(other)});
    // Status 1 tells that a code was left without a description, although the process itself was
    // read. The output still has the table name zz and the offset 1, because the code itself
    // carries them; the constant's name is "-".
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.out, std::to_string(other) + "\tzz\t1\t-\t" + error_message(other) + "\n");
}

TEST(SnagCodeBinaries, ReadsAProgramWhoseFileWasReplacedOrDeleted) {
    const snag_test::scratch_dir dir;
    for (const bool replace : {false, true}) {
        const fs::path copy = dir.path() / "program";
        fs::copy_file(stripped_program, copy, fs::copy_options::overwrite_existing);
        background_program program(copy.string(), {});
        ASSERT_TRUE(program.ready());
        // Removing the name leaves the running process its old file, which lives on while it is
        // mapped. The replacement is then a new file at the same path; writing over the old one in
        // place would be refused while it is being executed.
        fs::remove(copy);
        if (replace) {
            // Now the path names a program without the record.
            fs::copy_file(SNAG_CODE_PROGRAM_UNEMBEDDED, copy);
        }
        // In the replaced case a reader that opened the path would find a program without a
        // record, so this passes only if the file that the process has mapped is read.
        expect_explained_as_by_files({"--pid", program.pid()}, {"-f", disk_errors},
                                     {std::to_string(disk_base + 9)});
    }
}

TEST(SnagCodeBinaries, ReadsTheBinariesOfEveryKindOfBuild) {
    // Static and linked with --gc-sections; with LTO; a shared library with
    // two tables.
    for (const std::string kind : {"static", "lto"}) {
        SCOPED_TRACE(kind);
        expect_explained_as_by_files({"--binary", (binaries / kind).string()}, {"-f", disk_errors},
                                     codes_of(disk_base, disk_entries));
    }
    expect_explained_as_by_files(
        {"--binary", SNAG_CODE_PLUGIN}, {"-f", plugin_errors, "-f", disk_errors},
        joined(codes_of(plug_base, plug_entries), codes_of(disk_base, disk_entries)));
}

// A binary made here whose record holds the description in file.
std::string binary_recording(const snag_test::scratch_dir &dir, const std::string &file) {
    // The name comes from the stem, so disk.errors would become disk.o in dir. Two description
    // files with one stem would overwrite each other, and a caller needs a directory for each.
    const std::string binary = dir.file(fs::path(file).stem().string() + ".o");
    snag_test::elf_section records;
    records.name = snag_tools::record_section;
    // The text is parsed and written again by the tools' own functions, so the section holds a
    // record in the form that snag-code reads, not the file's raw bytes.
    records.bytes =
        snag_tools::description_record(snag_tools::parse_description(snag_test::contents_of(file)));
    snag_test::write_file(binary, snag_test::elf_image({records}));
    return binary;
}

// --binary takes one file, and is given again for each: the arguments
// after its file are codes. Each of the two binaries holds a table that the
// other lacks (copy, made here, and plug), so that every one given counts.
TEST(SnagCodeBinaries, TakesOneBinaryForEachBinaryOption) {
    const snag_test::scratch_dir dir;
    const std::string copy = binary_recording(dir, copy_errors);
    const std::vector<std::string> codes =
        joined(codes_of(copy_base, 2), codes_of(plug_base, plug_entries));
    // Both orders are run, so that neither the first nor the last binary can be dropped unnoticed.
    // The command also mixes the two spellings, "--binary FILE" and "--binary=FILE".
    for (const auto &[first, second] :
         {std::pair<std::string, std::string>{copy, SNAG_CODE_PLUGIN}, {SNAG_CODE_PLUGIN, copy}}) {
        SCOPED_TRACE(first);
        expect_explained_as_by_files({"--binary", first, "--binary=" + second},
                                     {"-f", copy_errors, "-f", plugin_errors}, codes);
    }
    const std::string lto = (binaries / "lto").string();
    // The plugin's path stands where a code is expected, after the one file that --binary takes.
    // It must be refused as a code, with status 2, even though it names a readable binary.
    const auto run = run_code({"--binary", lto, SNAG_CODE_PLUGIN, std::to_string(disk_base)});
    EXPECT_EQ(run.status, 2);
    // Quoted as every diagnostic quotes an argument: cut when the build
    // directory makes the path long.
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')),
              "snag-code: invalid code " + snag_tools::quoted(SNAG_CODE_PLUGIN));
}

TEST(SnagCodeBinaries, ReadsAArch64BinariesOfEitherByteOrder) {
#ifndef SNAG_CODE_AARCH64_FIXTURES
    // The skip returns from the test, so the loop below still compiles in a build without these
    // fixtures but never looks for them.
    GTEST_SKIP() << "no AArch64 cross compiler (aarch64-linux-gnu-gcc) to build them";
#endif
    for (const std::string kind : {"aarch64", "aarch64_be.so"}) {
        SCOPED_TRACE(kind);
        expect_explained_as_by_files({"--binary", (binaries / kind).string()}, {"-f", disk_errors},
                                     codes_of(disk_base, disk_entries));
    }
}

// The process's description comes first, before that of a binary or a
// file, wherever each is given; a binary's before a file's.
TEST(SnagCodeBinaries, TakesTheProcessDescriptionBeforeADifferentFile) {
    background_program program(stripped_program, {});
    ASSERT_TRUE(program.ready());
    const snag_test::scratch_dir dir;
    const std::string &other = other_disk_errors;
    const std::string other_binary = binary_recording(dir, other);
    // The process is put last on the command line in the cases that use it, so its description can
    // win only by its kind, not by its place.
    const std::string process = "--pid=" + program.pid();
    const std::string disk_full = std::to_string(disk_base) + "\tdisk\t0\tDISK_FULL\tDisk full\n";
    // Each case gives two different descriptions of table disk and asks for its code at offset 0.
    // In the last case the file comes first on the command line, yet the binary's "Other full" is
    // expected instead of the file's text.
    const struct {
        std::vector<std::string> sources;
        std::string ignored; // the description that differs from the first
        std::string first;
        std::string out;
    } cases[] = {
        {{"-f", other, process}, other, stripped_program, disk_full},
        {{"--binary", other_binary, process}, other_binary, stripped_program, disk_full},
        {{"-f", disk_errors, "--binary", other_binary},
         disk_errors,
         other_binary,
         std::to_string(disk_base) + "\tdisk\t0\tOTHER_FULL\tOther full\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ignored);
        const auto run = run_code(joined(c.sources, {std::to_string(disk_base)}));
        // A description that is ignored costs a warning but not the status: the code was
        // explained.
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, c.out);
        // The two halves of the warning are sought separately, which leaves the words between them
        // free to change.
        EXPECT_NE(run.err.find("warning: " + c.ignored + " describes table disk"),
                  std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find("differently from " + c.first + "; it is ignored"),
                  std::string::npos)
            << run.err;
    }
}

TEST(SnagCodeBinaries, ChecksTheTablesOfBinariesWithTheOthers) {
    const std::string xisk = SNAG_CODE_FIXTURES "/binaries/xisk.errors";
    // Xisk is another name with the same identity as disk, so the check must list both tables
    // under one number, each with its source, and end with status 1.
    const auto shared = run_code({"--check", "--binary", stripped_program, "-f", xisk});
    // The longest text is "0x", 16 hexadecimal digits of a 64-bit value and the final NUL, 19
    // bytes in all, so 24 are enough.
    char identity[24];
    std::snprintf(identity, sizeof identity, "0x%llX",
                  static_cast<unsigned long long>(snag_internal::identity_of(disk_base)));
    EXPECT_EQ(shared.status, 1) << shared.err;
    EXPECT_EQ(shared.out, std::string(identity) + "\tdisk\t" + stripped_program + "\n" + identity +
                              "\tXisk\t" + xisk + "\n");
    // The same binary without the other file has nothing to clash with, which shows that the
    // status 1 above came from the pair.
    const auto apart = run_code({"--check", "--binary", stripped_program});
    EXPECT_EQ(apart.status, 0) << apart.err;
    EXPECT_EQ(apart.out, "");
}

// The ELF file with its record section's offset moved.
std::string with_record_section_at(std::string elf, std::size_t offset) {
    // This is the offset in the file of the section's header, not of its contents; the header is
    // copied out, changed and copied back at the same place.
    const std::size_t header =
        snag_code_test::section_header_named(elf, "snag_descriptions").value();
    Elf64_Shdr section = snag_code_test::section_header_at(elf, header);
    // The size is left as it was, so a section moved close to the end of the file reaches past it.
    section.sh_offset = offset;
    std::memcpy(elf.data() + header, &section, sizeof section);
    return elf;
}

TEST(SnagCodeBinaries, SaysWhatIsWrongWithABinary) {
    const snag_test::scratch_dir dir;
    const std::string program = snag_test::contents_of(stripped_program);
    // The cut at 1000 bytes needs a longer program to be a cut at all. The others end inside the
    // identification bytes (5), inside the 64-byte file header (20), right after it (64), at half
    // the file, and one byte short of its end.
    ASSERT_GT(program.size(), 1000U);
    // Every cut of the file is truncated somewhere snag-code reads.
    for (const std::size_t size : {std::size_t{5}, std::size_t{20}, std::size_t{64},
                                   std::size_t{1000}, program.size() / 2, program.size() - 1}) {
        SCOPED_TRACE(size);
        const std::string cut = dir.file("cut");
        snag_test::write_file(cut, program.substr(0, size));
        const auto run = run_code({"--binary", cut, "1"});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        // Searching backwards from position 0 tests for a prefix: what follows "truncated ELF
        // file" depends on where the cut fell.
        EXPECT_EQ(run.err.rfind("snag-code: " + cut + ": truncated ELF file", 0), 0U) << run.err;
    }

    std::string damaged_record = program;
    // Searching for the name with its space and quote finds the description's line, not a bare
    // copy of the name elsewhere in the program. Index 5 of HEX_DIGITS is the first I, hence
    // 'HEX_D\x13GITS' in the message. One byte replaces another, so the ELF offsets still hold.
    damaged_record[damaged_record.find("HEX_DIGITS \"") + 5] = '\x13';
    const std::string record = dir.file("record");
    snag_test::write_file(record, damaged_record);
    const auto run = run_code({"--binary", record, "1"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, record + " (record 1):10: invalid identifier 'HEX_D\\x13GITS'\n");

    // The section headers fit, but the record's section lies past the end.
    const std::string moved = dir.file("moved");
    // The section starts 10 bytes before the end of the file and is longer than that. The section
    // headers are untouched, so the error must come from checking the section's range.
    snag_test::write_file(moved, with_record_section_at(program, program.size() - 10));
    const auto past_end = run_code({"--binary", moved, "1"});
    EXPECT_EQ(past_end.status, 2);
    EXPECT_EQ(past_end.err,
              "snag-code: " + moved +
                  ": truncated ELF file: its section snag_descriptions ends past it\n");

    // Damaged headers, each in a copy of the program, and what is said of it.
    const Elf64_Ehdr header = snag_code_test::elf_header_of(program);
    // Section headers lie one after another from e_shoff, 64 bytes each: with e_shstrndx 30, this
    // one would start 30 * 64 = 1920 bytes after e_shoff.
    const std::size_t names_header = header.e_shoff + header.e_shstrndx * sizeof(Elf64_Shdr);
    const std::size_t record_header =
        snag_code_test::section_header_named(program, "snag_descriptions").value();
    // As many bytes are written as the type of value has, which is why the callers give exact ELF
    // types: a plain int 63 would write four bytes and run over the field after a two-byte one.
    // Every call patches a fresh copy, so each case has a single fault.
    const auto patched = [&program](std::size_t at, auto value) {
        std::string elf = program;
        std::memcpy(elf.data() + at, &value, sizeof value);
        return elf;
    };
    const std::string out_of_range =
        "damaged ELF file: the index of its section names is out of range";
    // The values sit just outside what is valid. Classes and byte orders are 1 or 2, so 3 is
    // unknown; section indexes end at e_shnum - 1, so e_shnum is the first beyond them; a name
    // offset equal to the size of the names starts right after the last byte.
    const struct {
        const char *what;
        std::string elf;
        std::string why;
    } damaged[] = {
        {"an unknown class", patched(EI_CLASS, static_cast<unsigned char>(3)),
         "damaged ELF header: unknown class 3"},
        {"an unknown byte order", patched(EI_DATA, static_cast<unsigned char>(3)),
         "damaged ELF header: unknown byte order 3"},
        {"section headers of another size",
         patched(offsetof(Elf64_Ehdr, e_shentsize), Elf64_Half{63}),
         "damaged ELF header: section headers of 63 bytes, not 64"},
        {"no section names (SHN_UNDEF)",
         patched(offsetof(Elf64_Ehdr, e_shstrndx), Elf64_Half{SHN_UNDEF}), out_of_range},
        {"a section-names index past the last",
         patched(offsetof(Elf64_Ehdr, e_shstrndx), header.e_shnum), out_of_range},
        {"section names that are no string table",
         patched(names_header + offsetof(Elf64_Shdr, sh_type), Elf64_Word{SHT_PROGBITS}),
         "damaged section names"},
        {"section names past the end",
         patched(names_header + offsetof(Elf64_Shdr, sh_offset), Elf64_Off{program.size()}),
         "damaged section names"},
        {"a name past the section names",
         patched(record_header + offsetof(Elf64_Shdr, sh_name),
                 static_cast<Elf64_Word>(
                     snag_code_test::section_header_at(program, names_header).sh_size)),
         "damaged section names"},
    };
    for (const auto &c : damaged) {
        SCOPED_TRACE(c.what);
        const std::string file = dir.file("damaged");
        snag_test::write_file(file, c.elf);
        const auto refused = run_code({"--binary", file, "1"});
        EXPECT_EQ(refused.status, 2);
        EXPECT_EQ(refused.out, "");
        // The whole of standard error is compared, so a second message after the first would fail
        // the test too.
        EXPECT_EQ(refused.err, "snag-code: " + file + ": " + c.why + "\n");
    }

    // These two never get as far as an ELF header: one file opens but is plain text, the other
    // cannot be opened, and the message must tell the two apart.
    const struct {
        std::string binary;
        std::string message;
    } others[] = {
        {disk_errors, "snag-code: " + disk_errors + ": not an ELF file\n"},
        {"/nonexistent/program",
         "snag-code: cannot read /nonexistent/program: No such file or directory\n"},
    };
    for (const auto &other : others) {
        const auto refused = run_code({"--binary", other.binary, "1"});
        EXPECT_EQ(refused.status, 2);
        EXPECT_EQ(refused.err, other.message);
    }
}

TEST(SnagCodeBinaries, WarnsOfABinaryWithoutRecords) {
    // Built with NO_EMBED: the codes get the fallback, and the reason.
    const auto run =
        run_code({"--binary", SNAG_CODE_PROGRAM_UNEMBEDDED, std::to_string(disk_base)});
    // Status 1 and not 2: the binary could be read, it only has nothing to say about the code. The
    // table name and the message come from the library's fallback.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out,
              std::to_string(disk_base) + "\tdisk\t0\t-\t" + error_message(disk_base) + "\n");
    EXPECT_EQ(run.err,
              "snag-code: warning: " SNAG_CODE_PROGRAM_UNEMBEDDED " holds no table descriptions\n");
}

TEST(SnagCodeBinaries, SaysWhyAProcessCannotBeRead) {
    // Above pid_max no process can be.
    long pid_max = 0;
    // If the file cannot be opened, pid_max stays 0 and the assertion stops the test before it
    // makes up a process number.
    std::ifstream("/proc/sys/kernel/pid_max") >> pid_max;
    ASSERT_GT(pid_max, 0);
    const std::string missing = std::to_string(pid_max + 1);
    const auto run = run_code({"--pid", missing, "1"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "snag-code: cannot read process " + missing + ": No such process\n");

    // Another user's process: this one, to a snag-code that runs as nobody.
    if (geteuid() != 0) {
        // Reporting the skip here keeps the check of the missing process above, which needs no
        // privilege.
        GTEST_SKIP() << "only root can run snag-code as another user";
    }
    // After the change of user, snag-code and its library must still be reachable, which a build
    // directory under a private home may not allow. A copy is made for that, and the test is
    // skipped with the reason if even that cannot be run.
    snag_code_test::reachable_copy copy;
    if (const std::string why = copy.why_nobody_cannot_run_it(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    snag_test::child_options options;
    options.environment = copy.environment();
    // The user changes in the child, before it starts snag-code; the test itself stays root, and
    // that is what makes its own pid one that nobody may not read.
    options.before_exec = snag_code_test::become_nobody;
    const std::string self = std::to_string(getpid());
    const auto denied =
        snag_test::run_captured({env, copy.snag_code()}, {"--pid", self, "1"}, options);
    EXPECT_EQ(denied.status, 2);
    EXPECT_EQ(denied.standard_error,
              "snag-code: cannot read process " + self + ": Permission denied\n");
}

#else

TEST(SnagCodeBinaries, RefusesBinariesWithoutAnElfReader) {
    // Both command lines are well formed, with a source and a code, so the missing reader is what
    // is left to refuse.
    for (const std::vector<std::string> &arguments :
         {std::vector<std::string>{"--binary", "program", "1"}, {"--pid", "1", "1"}}) {
        const auto run = run_code(arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("built without libelf"), std::string::npos) << run.err;
    }
}

#endif

TEST(SnagCodeBinaries, RefusesBadBinaryOptions) {
    // In the first case --binary takes "1" as its file, which leaves no code to explain. The
    // second and the last lack the option's value, and the others give a pid that is not a
    // positive number.
    for (const std::vector<std::string> &arguments : {std::vector<std::string>{"--binary", "1"},
                                                      {"--binary"},
                                                      {"--pid", "0", "1"},
                                                      {"--pid", "x", "1"},
                                                      {"--pid", "-3", "1"},
                                                      {"--pid"}}) {
        const auto run = run_code(arguments);
        EXPECT_EQ(run.status, 2) << arguments.front();
        // The newline before the hint requires a line above it, so the hint alone, without a line
        // that says what was wrong, would not pass.
        EXPECT_NE(run.err.find("\nTry 'snag-code --help'.\n"), std::string::npos) << run.err;
    }
}

} // namespace

// SPDX-License-Identifier: MIT
// snag-code explaining codes from the descriptions recorded in binaries:
// files of every build (--binary) and running processes (--pid). What it
// prints from a record must be what it prints from the description file.
#include "child_process.h"
#include "code_run.h"
#include "codes.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using snag_code_test::run_code;

#ifdef SNAG_CODE_READS_BINARIES

const std::string disk_errors = SNAG_CODE_GOLDEN "/disk.errors";
const std::string plugin_errors = SNAG_CODE_PLUGIN_ERRORS;
const fs::path binaries = SNAG_CODE_BINARIES;
const std::string stripped_program = (binaries / "program.stripped").string();

const error_code disk_base = snag_internal::base_of_name("disk");
const error_code plug_base = snag_internal::base_of_name("plug");
constexpr int disk_entries = 14;
constexpr int plug_entries = 2;

std::vector<std::string> codes_of(error_code base, int count) {
    std::vector<std::string> codes;
    for (int i = 0; i < count; ++i) {
        codes.push_back(std::to_string(base + i));
    }
    return codes;
}

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// snag-code's output for codes from a source must be, in both forms, its
// output from the description files, with status 0 and nothing on stderr.
void expect_explained_as_by_files(const std::vector<std::string> &source,
                                  const std::vector<std::string> &files,
                                  const std::vector<std::string> &codes) {
    for (const std::vector<std::string> &form : {std::vector<std::string>{}, {"--json"}}) {
        const auto expected = run_code(joined(joined(files, form), codes));
        ASSERT_EQ(expected.status, 0) << expected.err;
        const auto run = run_code(joined(joined(source, form), codes));
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out, expected.out);
    }
}

// Programs started through env run as they are under a memory checker that
// follows children, which passes over the system's programs and what they
// start: the test's fixture programs, and a snag-code that runs as another
// user, which could not write the checker's log.
const std::string env = "/usr/bin/env";

// A program of the test's, running until the object goes: it says "ready"
// once it has loaded its libraries.
class background_program {
  public:
    background_program(const std::string &program, const std::vector<std::string> &arguments) {
        int to_child[2], from_child[2];
        if (pipe2(to_child, O_CLOEXEC) != 0 || pipe2(from_child, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe failed");
        }
        snag_test::child_options options;
        // Copies elsewhere find the library as the original does not.
        options.environment = {"LD_LIBRARY_PATH=" SNAG_CODE_LIBRARY_DIR};
        options.before_exec = [&] {
            if (dup2(to_child[0], STDIN_FILENO) < 0 || dup2(from_child[1], STDOUT_FILENO) < 0) {
                _exit(126);
            }
        };
        pid_ = snag_test::spawn({env, program}, arguments, options);
        close(to_child[0]);
        close(from_child[1]);
        input_ = to_child[1];
        char ready[6] = {};
        std::size_t got = 0;
        for (ssize_t n = 1; n > 0 && got < sizeof ready; got += static_cast<std::size_t>(n)) {
            n = read(from_child[0], ready + got, sizeof ready - got);
            if (n <= 0) {
                break;
            }
        }
        close(from_child[0]);
        ready_ = std::string(ready, got) == "ready\n";
    }
    ~background_program() {
        close(input_);
        snag_test::wait_for(pid_);
    }
    background_program(const background_program &) = delete;
    background_program &operator=(const background_program &) = delete;

    bool ready() const { return ready_; }
    std::string pid() const { return std::to_string(pid_); }

  private:
    pid_t pid_ = -1;
    int input_ = -1;
    bool ready_ = false;
};

TEST(SnagCodeBinaries, ExplainsAStrippedProgramAsItsDescriptionDoes) {
    expect_explained_as_by_files({"--binary", stripped_program}, {"-f", disk_errors},
                                 codes_of(disk_base, disk_entries));
}

TEST(SnagCodeBinaries, ExplainsARunningProgramAndTheLibraryItLoaded) {
    background_program program(stripped_program, {SNAG_CODE_PLUGIN});
    ASSERT_TRUE(program.ready());
    expect_explained_as_by_files(
        {"--pid", program.pid()}, {"-f", disk_errors, "-f", plugin_errors},
        joined(codes_of(disk_base, disk_entries), codes_of(plug_base, plug_entries)));

    // A table that the process does not have: the library's fallback.
    const error_code other = snag_internal::base_of_name("zz") + 1;
    const auto run = run_code({"--pid", program.pid(), std::to_string(other)});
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
        fs::remove(copy);
        if (replace) {
            // Now the path names a program without the record.
            fs::copy_file(SNAG_CODE_PROGRAM_UNEMBEDDED, copy);
        }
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

TEST(SnagCodeBinaries, ReadsAArch64BinariesOfEitherByteOrder) {
#ifndef SNAG_CODE_AARCH64_FIXTURES
    GTEST_SKIP() << "no AArch64 cross compiler (aarch64-linux-gnu-gcc) to build them";
#endif
    for (const std::string kind : {"aarch64", "aarch64_be.so"}) {
        SCOPED_TRACE(kind);
        expect_explained_as_by_files({"--binary", (binaries / kind).string()}, {"-f", disk_errors},
                                     codes_of(disk_base, disk_entries));
    }
}

TEST(SnagCodeBinaries, TakesTheProcessDescriptionBeforeADifferentFile) {
    background_program program(stripped_program, {});
    ASSERT_TRUE(program.ready());
    const std::string other = SNAG_CODE_FIXTURES "/other/disk.errors";
    const auto run = run_code({"-f", other, "--pid", program.pid(), std::to_string(disk_base)});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, std::to_string(disk_base) + "\tdisk\t0\tDISK_FULL\tDisk full\n");
    EXPECT_NE(run.err.find("warning: " + other + " describes table disk"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("differently from " + stripped_program + "; it is ignored"),
              std::string::npos)
        << run.err;
}

TEST(SnagCodeBinaries, ChecksTheTablesOfBinariesWithTheOthers) {
    const std::string xisk = SNAG_CODE_FIXTURES "/binaries/xisk.errors";
    const auto shared = run_code({"--check", "--binary", stripped_program, "-f", xisk});
    char identity[24];
    std::snprintf(identity, sizeof identity, "0x%llX",
                  static_cast<unsigned long long>(snag_internal::identity_of(disk_base)));
    EXPECT_EQ(shared.status, 1) << shared.err;
    EXPECT_EQ(shared.out, std::string(identity) + "\tdisk\t" + stripped_program + "\n" + identity +
                              "\tXisk\t" + xisk + "\n");
    const auto apart = run_code({"--check", "--binary", stripped_program});
    EXPECT_EQ(apart.status, 0) << apart.err;
    EXPECT_EQ(apart.out, "");
}

// The 64-bit little-endian ELF file with its record section's offset moved.
std::string with_record_section_at(std::string elf, std::size_t offset) {
    Elf64_Ehdr file;
    std::memcpy(&file, elf.data(), sizeof file);
    const auto section_at = [&](std::size_t i) { return file.e_shoff + i * sizeof(Elf64_Shdr); };
    Elf64_Shdr names;
    std::memcpy(&names, elf.data() + section_at(file.e_shstrndx), sizeof names);
    for (std::size_t i = 0; i < file.e_shnum; ++i) {
        Elf64_Shdr section;
        std::memcpy(&section, elf.data() + section_at(i), sizeof section);
        if (std::strcmp(elf.data() + names.sh_offset + section.sh_name, "snag_descriptions") == 0) {
            section.sh_offset = offset;
            std::memcpy(elf.data() + section_at(i), &section, sizeof section);
        }
    }
    return elf;
}

TEST(SnagCodeBinaries, SaysWhatIsWrongWithABinary) {
    const snag_test::scratch_dir dir;
    const std::string program = snag_test::contents_of(stripped_program);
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
        EXPECT_EQ(run.err.rfind("snag-code: " + cut + ": truncated ELF file", 0), 0U) << run.err;
    }

    std::string damaged_record = program;
    damaged_record[damaged_record.find("HEX_DIGITS \"") + 5] = '\x13';
    const std::string record = dir.file("record");
    snag_test::write_file(record, damaged_record);
    const auto run = run_code({"--binary", record, "1"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, record + " (record 1):10: invalid identifier 'HEX_D\\x13GITS'\n");

    // The section headers fit, but the record's section lies past the end.
    const std::string moved = dir.file("moved");
    snag_test::write_file(moved, with_record_section_at(program, program.size() - 10));
    const auto past_end = run_code({"--binary", moved, "1"});
    EXPECT_EQ(past_end.status, 2);
    EXPECT_EQ(past_end.err,
              "snag-code: " + moved +
                  ": truncated ELF file: its section snag_descriptions ends past it\n");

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
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out,
              std::to_string(disk_base) + "\tdisk\t0\t-\t" + error_message(disk_base) + "\n");
    EXPECT_EQ(run.err,
              "snag-code: warning: " SNAG_CODE_PROGRAM_UNEMBEDDED " holds no table descriptions\n");
}

TEST(SnagCodeBinaries, SaysWhyAProcessCannotBeRead) {
    // Above pid_max no process can be.
    long pid_max = 0;
    std::ifstream("/proc/sys/kernel/pid_max") >> pid_max;
    ASSERT_GT(pid_max, 0);
    const std::string missing = std::to_string(pid_max + 1);
    const auto run = run_code({"--pid", missing, "1"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "snag-code: cannot read process " + missing + ": No such process\n");

    // Another user's process: this one, to a snag-code that runs as nobody.
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root can run snag-code as another user";
    }
    snag_test::child_options options;
    options.before_exec = [] {
        if (setgid(65534) != 0 || setuid(65534) != 0) {
            _exit(126);
        }
    };
    const std::string self = std::to_string(getpid());
    const auto denied = snag_test::run_captured({env, SNAG_CODE}, {"--pid", self, "1"}, options);
    EXPECT_EQ(denied.status, 2);
    EXPECT_EQ(denied.standard_error,
              "snag-code: cannot read process " + self + ": Permission denied\n");
}

#else

TEST(SnagCodeBinaries, RefusesBinariesWithoutAnElfReader) {
    for (const std::vector<std::string> &arguments :
         {std::vector<std::string>{"--binary", "program", "1"}, {"--pid", "1", "1"}}) {
        const auto run = run_code(arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("built without libelf"), std::string::npos) << run.err;
    }
}

#endif

TEST(SnagCodeBinaries, RefusesBadBinaryOptions) {
    for (const std::vector<std::string> &arguments : {std::vector<std::string>{"--binary", "1"},
                                                      {"--binary"},
                                                      {"--pid", "0", "1"},
                                                      {"--pid", "x", "1"},
                                                      {"--pid", "-3", "1"},
                                                      {"--pid"}}) {
        const auto run = run_code(arguments);
        EXPECT_EQ(run.status, 2) << arguments.front();
        EXPECT_NE(run.err.find("usage:"), std::string::npos) << run.err;
    }
}

} // namespace

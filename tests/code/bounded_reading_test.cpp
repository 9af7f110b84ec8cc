// SPDX-License-Identifier: MIT
// snag-code reading hostile or unusual files, through --binary and --pid
// alike: in bounded memory whatever the headers claim, one file open at a
// time, never waiting without end, and a file it cannot read costs that file
// alone.
#include "background_program.h"
#include "code_run.h"
#include "codes.h"
#include "elf_image.h"
#include "fixtures.h"
#include "hanging_mount.h"
#include "memory_file.h"
#include "reachable_copy.h"
#include "read_all.h"
#include "scratch_dir.h"
#include "tool_run.h"

#include "description.h"
#include "embedded_record.h"

#include <gtest/gtest.h>

#include <snag.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

#ifdef SNAG_CODE_READS_BINARIES

namespace fs = std::filesystem;
using snag_code_test::background_program;
using snag_code_test::disk_base;
using snag_code_test::disk_errors;
using snag_code_test::lines_of;
using snag_code_test::plug_base;
using snag_code_test::run_code;
using snag_code_test::run_code_with;
using snag_code_test::stripped_program;

const std::string mapper = SNAG_CODE_MAPPER;

// The bound on the records of one file, as the manual states it.
constexpr std::uint64_t max_record_bytes = 16777216;

std::string record_of(const std::string &description) {
    return snag_tools::description_record(snag_tools::parse_description(description));
}

std::string disk_record() {
    return record_of(snag_test::contents_of(disk_errors));
}

// snag-code run with its peak memory: the largest resident size of it and
// of every process it started, in KiB, measured from a process of its own
// so that no other child of the test counts.
struct measured_run {
    snag_code_test::code_run run;
    long peak_kib;
};

measured_run measured(const std::vector<std::string> &arguments) {
    int result[2];
    if (pipe2(result, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    const pid_t pid = fork();
    if (pid == 0) {
        close(result[0]);
        const auto run = run_code(arguments);
        rusage usage{};
        getrusage(RUSAGE_CHILDREN, &usage);
        const std::string report = std::to_string(run.status) + " " +
                                   std::to_string(usage.ru_maxrss) + " " +
                                   std::to_string(run.out.size()) + " " + run.out + run.err;
        for (std::size_t done = 0; done < report.size();) {
            const ssize_t wrote = write(result[1], report.data() + done, report.size() - done);
            if (wrote <= 0) {
                _exit(1);
            }
            done += static_cast<std::size_t>(wrote);
        }
        _exit(0);
    }
    close(result[1]);
    const std::string report = snag_test::read_all(result[0]);
    close(result[0]);
    waitpid(pid, nullptr, 0);
    measured_run measured{{-1, {}, {}}, 0};
    std::size_t at = 0;
    const auto number = [&] {
        const std::size_t end = report.find(' ', at);
        const long value = std::stol(report.substr(at, end - at));
        at = end + 1;
        return value;
    };
    measured.run.status = static_cast<int>(number());
    measured.peak_kib = number();
    const auto out_size = static_cast<std::size_t>(number());
    measured.run.out = report.substr(at, out_size);
    measured.run.err = report.substr(at + out_size);
    return measured;
}

// What snag-code may take beyond its peak on an ordinary binary, in the
// same run: twice the largest section it reads at once, and room.
constexpr long ceiling_kib = 48 * 1024;

long ordinary_peak_kib() {
    return measured({"--binary", stripped_program, std::to_string(disk_base)}).peak_kib;
}

void expect_disk_explained(const snag_code_test::code_run &run) {
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, std::to_string(disk_base) + "\tdisk\t0\tDISK_FULL\tDisk full\n");
    EXPECT_EQ(run.err, "");
}

// 4,000 section headers over one 512 KiB section: the range is read once.
TEST(SnagCodeBoundedReading, ReadsARangeThatManyHeadersNameOnce) {
    std::string blob = disk_record();
    blob.resize(512 * 1024, '\0');
    snag_test::elf_layout layout;
    layout.copies_of_last = 4000;
    snag_test::elf_section records;
    records.name = snag_tools::record_section;
    records.bytes = blob;
    const std::string image = snag_test::elf_image({records}, layout);
    ASSERT_LT(image.size(), 1024U * 1024);
    const snag_test::scratch_dir dir;
    const std::string file = dir.file("headers");
    snag_test::write_file(file, image);

    const long ordinary = ordinary_peak_kib();
    const auto binary = measured({"--binary", file, std::to_string(disk_base)});
    expect_disk_explained(binary.run);
    EXPECT_LT(binary.peak_kib, ordinary + ceiling_kib);

    background_program program(mapper, {file});
    ASSERT_TRUE(program.ready());
    const auto process = measured({"--pid", program.pid(), std::to_string(disk_base)});
    expect_disk_explained(process.run);
    EXPECT_LT(process.peak_kib, ordinary + ceiling_kib);
}

// Sections past the bounds, in a sparse file's hole, are refused before
// they are read: an error for --binary, a warning for --pid.
TEST(SnagCodeBoundedReading, RefusesRecordsPastTheBoundsBeforeReadingThem) {
    const std::uint64_t gigabyte = std::uint64_t{1} << 30;
    // Past every image of the cases.
    const std::uint64_t hole = std::uint64_t{1} << 20;
    const auto in_hole = [](std::uint64_t offset, std::uint64_t size) {
        snag_test::elf_section section;
        section.name = snag_tools::record_section;
        section.at_range = true;
        section.offset = offset;
        section.size = size;
        return section;
    };
    std::vector<snag_test::elf_section> many_ranges;
    for (std::uint64_t i = 0; i < 4097; ++i) {
        many_ranges.push_back(in_hole(hole + i, 1));
    }
    const std::string too_many_bytes =
        ": its table descriptions take more than " + std::to_string(max_record_bytes) + " bytes";
    const struct {
        const char *what;
        std::vector<snag_test::elf_section> sections;
        std::string reason;
    } cases[] = {
        {"a gigabyte in one section", {in_hole(hole, gigabyte)}, too_many_bytes},
        {"two sections of 9 MiB",
         {in_hole(hole, 9 << 20), in_hole(hole + (9 << 20), 9 << 20)},
         too_many_bytes},
        {"4097 ranges", many_ranges, ": more than 4096 sections snag_descriptions"},
    };
    const long ordinary = ordinary_peak_kib();
    const snag_test::scratch_dir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string image = snag_test::elf_image(c.sections);
        const off_t size = static_cast<off_t>(hole + gigabyte);
        const std::string file = dir.file("sparse");
        snag_test::write_file(file, image);
        ASSERT_EQ(truncate(file.c_str(), size), 0);
        const auto binary = measured({"--binary", file, std::to_string(disk_base)});
        EXPECT_EQ(binary.run.status, 2);
        EXPECT_EQ(binary.run.err, "snag-code: " + file + c.reason + "\n");
        EXPECT_LT(binary.peak_kib, ordinary + ceiling_kib);

        // The memory file of a process, mapped whole, the gigabyte too. It
        // has no path to open, and /proc/PID/map_files takes root.
        if (geteuid() != 0) {
            continue;
        }
        const snag_test::memory_file memory("hole", image, size, true);
        background_program program(mapper, {memory.path(), SNAG_CODE_PLUGIN});
        ASSERT_TRUE(program.ready());
        const auto process = measured({"--pid", program.pid(), std::to_string(plug_base)});
        EXPECT_EQ(process.run.status, 0) << process.run.err;
        EXPECT_EQ(process.run.out,
                  std::to_string(plug_base) + "\tplug\t0\tPLUG_NOT_LOADED\tPlug-in not loaded\n");
        EXPECT_EQ(process.run.err, "snag-code: warning: /memfd:hole (deleted)" + c.reason + "\n");
        EXPECT_LT(process.peak_kib, ordinary + ceiling_kib);
    }
}

// The files of one process give at most 64 MiB of records together: of
// five memory files of 15 MiB each, the one read last is not read, and the
// plugin, small enough for what is left, still is.
TEST(SnagCodeBoundedReading, BoundsTheRecordsOfAllTheFilesOfAProcess) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "a process's memory files are read through /proc/PID/map_files, "
                        "which takes root";
    }
    snag_test::elf_section section;
    section.name = snag_tools::record_section;
    section.at_range = true;
    section.offset = std::uint64_t{1} << 20;
    section.size = std::uint64_t{15} << 20;
    const std::string image = snag_test::elf_image({section});
    std::vector<std::unique_ptr<snag_test::memory_file>> files;
    std::vector<std::string> paths = {SNAG_CODE_PLUGIN};
    for (int i = 1; i <= 5; ++i) {
        files.push_back(std::make_unique<snag_test::memory_file>(
            "m" + std::to_string(i), image, static_cast<off_t>(section.offset + section.size),
            true));
        paths.push_back(files.back()->path());
    }
    background_program program(mapper, paths);
    ASSERT_TRUE(program.ready());
    const auto run = run_code({"--pid", program.pid(), std::to_string(plug_base)});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              std::to_string(plug_base) + "\tplug\t0\tPLUG_NOT_LOADED\tPlug-in not loaded\n");
    const auto warnings = lines_of(run.err);
    ASSERT_EQ(warnings.size(), 1U) << run.err;
    const std::string refused = "snag-code: warning: /memfd:m";
    EXPECT_EQ(warnings[0].substr(0, refused.size()), refused) << run.err;
    EXPECT_NE(warnings[0].find(" (deleted) is not read: with it, the files of process " +
                               program.pid() +
                               " would hold more than 67108864 bytes of table descriptions"),
              std::string::npos)
        << run.err;
}

// The address where a process first maps the file at path, from its maps.
unsigned long long first_address(const std::string &pid, const std::string &path) {
    std::ifstream maps("/proc/" + pid + "/maps");
    for (std::string line; std::getline(maps, line);) {
        if (line.size() > path.size() &&
            line.compare(line.size() - path.size(), path.size(), path) == 0) {
            return std::stoull(line.substr(0, line.find('-')), nullptr, 16);
        }
    }
    return 0;
}

// A process's files are read in the order of their addresses, whatever the
// order they were mapped in: of two that describe a table differently, the
// one at the lower address is used, and the other named in a warning.
TEST(SnagCodeBoundedReading, TakesTheFileAtTheLowerAddressFirst) {
    const snag_test::scratch_dir dir;
    std::vector<std::string> files;
    for (const std::string which : {"one", "two"}) {
        snag_test::elf_section records;
        records.name = snag_tools::record_section;
        records.bytes = record_of("table ordr\nFIRST \"from " + which + "\"\n");
        files.push_back(dir.file(which + ".data"));
        snag_test::write_file(files.back(), snag_test::elf_image({records}));
    }
    const error_code ordr = snag_internal::base_of_name("ordr");
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "mapped two, one" : "mapped one, two");
        background_program program(mapper,
                                   reversed ? std::vector<std::string>{files[1], files[0]} : files);
        ASSERT_TRUE(program.ready());
        const unsigned long long one = first_address(program.pid(), files[0]);
        const unsigned long long two = first_address(program.pid(), files[1]);
        ASSERT_TRUE(one != 0 && two != 0 && one != two);
        const std::size_t first = one < two ? 0 : 1;
        const auto run = run_code({"--pid", program.pid(), std::to_string(ordr)});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, std::to_string(ordr) + "\tordr\t0\tFIRST\tfrom " +
                               (first == 0 ? "one" : "two") + "\n");
        EXPECT_NE(run.err.find("warning: " + files[1 - first] + " describes table ordr"),
                  std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find("differently from " + files[first] + "; it is ignored"),
                  std::string::npos)
            << run.err;
    }
}

// A process that maps more files than snag-code may hold open: each is
// opened and closed in turn, so the plugin, mapped below the data files'
// addresses and so read after them, still explains its codes.
TEST(SnagCodeBoundedReading, ReadsAnyNumberOfMappingsUnderADescriptorLimit) {
    const snag_test::scratch_dir dir;
    std::vector<std::string> files = {SNAG_CODE_PLUGIN};
    for (int i = 0; i < 100; ++i) {
        files.push_back(dir.file("data" + std::to_string(i)));
        snag_test::write_file(files.back(), "data " + std::to_string(i));
    }
    background_program program(mapper, files);
    ASSERT_TRUE(program.ready());
    snag_test::child_options options;
    options.before_exec = [] {
        // The soft limit alone: a memory checker keeps the hard one.
        rlimit few{};
        getrlimit(RLIMIT_NOFILE, &few);
        few.rlim_cur = 24;
        if (setrlimit(RLIMIT_NOFILE, &few) != 0) {
            _exit(126);
        }
    };
    const auto run =
        run_code_with(options, {"--pid", program.pid(), std::to_string(plug_base + 1)});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              std::to_string(plug_base + 1) + "\tplug\t1\tPLUG_TOO_OLD\tPlug-in too old\n");
    EXPECT_EQ(run.err, "");
}

// Whether the tools, built as the tests are, run with AddressSanitizer.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool tools_are_sanitized = true;
#elif defined(__has_feature)
constexpr bool tools_are_sanitized = __has_feature(address_sanitizer);
#else
constexpr bool tools_are_sanitized = false;
#endif

// A reader that cannot be started is said once, as such, with the status
// of an answer that could not be made, and blamed on no file: under a
// limit on open files that leaves no room for its socket, and as a user
// that may start no more processes.
TEST(SnagCodeBoundedReading, SaysOnceThatNoReaderCouldBeStarted) {
    background_program program(mapper, {SNAG_CODE_PLUGIN, stripped_program});
    ASSERT_TRUE(program.ready());
    const auto limit = [](int resource, rlim_t value) {
        rlimit limit{};
        getrlimit(resource, &limit);
        limit.rlim_cur = value;
        if (setrlimit(resource, &limit) != 0) {
            _exit(126);
        }
    };
    // Standard input, output and error, and one more: a socket pair takes
    // two. What the test was given besides (by its runner, say) is closed.
    snag_test::child_options few_files;
    few_files.before_exec = [&limit] {
        close_range(3, ~0U, 0);
        limit(RLIMIT_NOFILE, 4);
    };
    const std::string no_socket =
        "snag-code: cannot start the process that reads binaries: Too many open files\n";
    for (const auto &arguments :
         {std::vector<std::string>{"--pid", program.pid(), std::to_string(plug_base)},
          std::vector<std::string>{"--binary", stripped_program, std::to_string(disk_base)}}) {
        SCOPED_TRACE(arguments[0]);
        if (tools_are_sanitized) {
            break; // whose checks need descriptors of their own
        }
        const auto run = run_code_with(few_files, arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(snag_test::without_coverage_complaints(run.err), no_socket);
    }

    // Root may start processes past any limit.
    if (geteuid() != 0) {
        return;
    }
    snag_code_test::reachable_copy copy;
    if (const std::string why = copy.why_nobody_cannot_run_it(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const std::string binary = copy.add(stripped_program, "program");
    snag_test::child_options no_processes;
    no_processes.environment = {"LD_LIBRARY_PATH=" + copy.library_dir()};
    if (tools_are_sanitized) {
        // The leak checker's thread at the end is a process that the limit refuses.
        const char *options = std::getenv("ASAN_OPTIONS");
        no_processes.environment.push_back(
            "ASAN_OPTIONS=" + (options ? std::string(options) + ":" : "") + "detect_leaks=0");
    }
    // The limit after becoming nobody, so that it bars forks but not exec.
    no_processes.before_exec = [&limit] {
        snag_code_test::become_nobody();
        limit(RLIMIT_NPROC, 0);
    };
    const auto run =
        snag_test::run_tool({snag_code_test::env, copy.snag_code()},
                            {"--binary", binary, std::to_string(disk_base)}, no_processes);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(snag_test::without_coverage_complaints(run.err),
              "snag-code: cannot start the process that reads binaries: Resource "
              "temporarily unavailable\n");
}

// A damaged record in a mapped file is a warning that names the file, and
// the file adds nothing; the other files still explain their codes.
TEST(SnagCodeBoundedReading, WarnsOfADamagedRecordInAMappedFile) {
    const snag_test::scratch_dir dir;
    snag_test::elf_section records;
    records.name = snag_tools::record_section;
    records.bytes = record_of("table dmgd\nFIRST \"first\"\n") + '\0' +
                    disk_record().replace(disk_record().find("HEX_DIGITS") + 3, 1, "\x13");
    const std::string damaged = dir.file("damaged.data");
    snag_test::write_file(damaged, snag_test::elf_image({records}));
    background_program program(mapper, {damaged, SNAG_CODE_PLUGIN});
    ASSERT_TRUE(program.ready());
    const error_code dmgd_base = snag_internal::base_of_name("dmgd");
    const auto run =
        run_code({"--pid", program.pid(), std::to_string(plug_base), std::to_string(dmgd_base)});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(lines_of(run.out),
              (std::vector<std::string>{
                  std::to_string(plug_base) + "\tplug\t0\tPLUG_NOT_LOADED\tPlug-in not loaded",
                  std::to_string(dmgd_base) + "\tdmgd\t0\t-\t" + error_message(dmgd_base)}));
    EXPECT_EQ(run.err, "snag-code: warning: " + damaged +
                           " (record 2):10: invalid identifier 'HEX\\x13DIGITS'; the file is "
                           "ignored\n");
}

// A big-endian object with more sections than the file header counts
// (e_shnum 0, the count and the names' index in the first section header).
TEST(SnagCodeBoundedReading, ReadsExtendedSectionNumberingOfEitherByteOrder) {
    const snag_test::scratch_dir dir;
    snag_test::elf_section records;
    records.name = snag_tools::record_section;
    records.bytes = disk_record();
    for (const bool big_endian : {true, false}) {
        for (const bool is64 : {true, false}) {
            SCOPED_TRACE(std::string(big_endian ? "big" : "little") + "-endian, " +
                         (is64 ? "64" : "32") + "-bit");
            snag_test::elf_layout layout;
            layout.big_endian = big_endian;
            layout.is64 = is64;
            layout.empty_sections = 0xff00;
            const std::string file = dir.file("many");
            snag_test::write_file(file, snag_test::elf_image({records}, layout));
            expect_disk_explained(run_code({"--binary", file, std::to_string(disk_base)}));
        }
    }
}

// Files on a FUSE mount whose reads never return or trickle, mapped by a
// process beside the plugin, and snag-code run where the mount is seen.
class fuse_fixture {
  public:
    explicit fuse_fixture(std::vector<snag_code_test::fuse_file> files)
        : mount_point_(new_directory(dir_.file("mount"))), mount_(mount_point_, std::move(files)) {}

    const snag_code_test::hanging_mount &mount() const { return mount_; }

    // A mapper of the files named and the plugin, in the mount's namespace.
    std::unique_ptr<background_program> mapper_of(const std::vector<std::string> &names) const {
        std::vector<std::string> paths;
        for (const std::string &name : names) {
            paths.push_back(mount_.file(name));
        }
        paths.push_back(SNAG_CODE_PLUGIN);
        return std::make_unique<background_program>(
            mapper, paths, std::vector<std::string>{"LD_LIBRARY_PATH=" SNAG_CODE_LIBRARY_DIR},
            [this] { mount_.enter(); });
    }

    // snag-code in the mount's namespace, and how long it took in seconds.
    std::pair<snag_code_test::code_run, double> run(const std::vector<std::string> &arguments,
                                                    const std::function<void()> &also = {}) const {
        snag_test::child_options options;
        options.before_exec = [this, &also] {
            mount_.enter();
            if (also) {
                also();
            }
        };
        const auto start = std::chrono::steady_clock::now();
        auto run = run_code_with(options, arguments);
        return {std::move(run),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()};
    }

  private:
    static std::string new_directory(const std::string &path) {
        fs::create_directory(path);
        return path;
    }

    snag_test::scratch_dir dir_;
    std::string mount_point_;
    snag_code_test::hanging_mount mount_;
};

#define SKIP_UNLESS_MOUNTED(fixture)                                                               \
    if (!(fixture).mount().why_not().empty()) {                                                    \
        GTEST_SKIP() << (fixture).mount().why_not();                                               \
    }

std::vector<snag_code_test::fuse_file> hanging_files(int count, snag_code_test::fuse_reads reads) {
    std::vector<snag_code_test::fuse_file> files;
    for (int i = 1; i <= count; ++i) {
        files.push_back({"hung" + std::to_string(i), std::string(65536, '\0'), reads});
    }
    return files;
}

std::vector<std::string> names_of(const std::vector<snag_code_test::fuse_file> &files) {
    std::vector<std::string> names;
    for (const auto &file : files) {
        names.push_back(file.name);
    }
    return names;
}

std::string given_up(const std::string &path) {
    return path + ": given up: it kept its reader waiting for 5 seconds";
}

const std::string plug_line =
    std::to_string(plug_base) + "\tplug\t0\tPLUG_NOT_LOADED\tPlug-in not loaded\n";

// Ten files whose reads never return, one that answers a byte every few
// seconds (each answer within the old wait for one): all are given up
// alike, read four at a time, and the other files are read; the trickling
// file alone, with --binary, is an error.
TEST(SnagCodeBoundedReading, GivesUpOnFilesThatHangOrTrickleAndReadsTheRest) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root can mount the FUSE file system of this test";
    }
    auto files = hanging_files(10, snag_code_test::fuse_reads::hang);
    snag_test::elf_section records;
    records.name = snag_tools::record_section;
    records.bytes = disk_record();
    files.push_back(
        {"trickling", snag_test::elf_image({records}), snag_code_test::fuse_reads::trickle});
    const fuse_fixture fixture(files);
    SKIP_UNLESS_MOUNTED(fixture);
    const auto program = fixture.mapper_of(names_of(files));
    ASSERT_TRUE(program->ready());

    const auto [run, seconds] = fixture.run({"--pid", program->pid(), std::to_string(plug_base)});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, plug_line);
    std::vector<std::string> expected;
    for (const auto &file : files) {
        expected.push_back("snag-code: warning: " + given_up(fixture.mount().file(file.name)));
    }
    auto warnings = lines_of(run.err);
    std::sort(warnings.begin(), warnings.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(warnings, expected);
    // One file after another, at 7 seconds each, took 80.
    EXPECT_LT(seconds, 30);

    const std::string trickling = fixture.mount().file("trickling");
    const auto [binary, binary_seconds] =
        fixture.run({"--binary", trickling, std::to_string(disk_base)});
    EXPECT_EQ(binary.status, 2);
    EXPECT_EQ(binary.err, "snag-code: " + given_up(trickling) + "\n");
    EXPECT_LT(binary_seconds, 60);
}

// However many files hang, the files of a process keep snag-code waiting a
// bounded time in all: those not read by then are not read, in one warning.
TEST(SnagCodeBoundedReading, BoundsTheWaitForAllTheFilesOfAProcess) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root can mount the FUSE file system of this test";
    }
    const auto files = hanging_files(24, snag_code_test::fuse_reads::hang);
    const fuse_fixture fixture(files);
    SKIP_UNLESS_MOUNTED(fixture);
    const auto program = fixture.mapper_of(names_of(files));
    ASSERT_TRUE(program->ready());
    const auto [run, seconds] = fixture.run({"--pid", program->pid(), std::to_string(plug_base)});
    EXPECT_LT(seconds, 30);
    std::size_t given_up_files = 0;
    std::size_t not_read = 0;
    const std::string prefix = "snag-code: warning: ";
    const std::string not_read_end = " of the files of process " + program->pid() +
                                     " are not read: they kept their readers waiting for 60 "
                                     "seconds in all";
    for (const std::string &warning : lines_of(run.err)) {
        const std::string what = warning.substr(prefix.size());
        if (what.size() > not_read_end.size() &&
            what.compare(what.size() - not_read_end.size(), not_read_end.size(), not_read_end) ==
                0) {
            not_read = std::stoul(what);
        } else if (warning.rfind(prefix + fixture.mount().file("hung"), 0) == 0 &&
                   what.size() > given_up("").size() &&
                   what.compare(what.size() - given_up("").size(), given_up("").size(),
                                given_up("")) == 0) {
            ++given_up_files;
        } else {
            EXPECT_EQ(warning, prefix + "process " + program->pid() +
                                   " holds no table descriptions in the files it has mapped");
        }
    }
    // Every file that hangs is given up or not read; the plugin may be
    // among those not read, with the files of the mapper itself.
    EXPECT_GT(given_up_files, 0U) << run.err;
    EXPECT_GT(not_read, 0U) << run.err;
    EXPECT_GE(given_up_files + not_read, files.size()) << run.err;
}

// A reader given up is killed and reaped: when snag-code has ended, nothing
// of it is left, neither a reader still waiting in the file's read (which
// here ends when its reader is killed) nor one ended but never waited for.
TEST(SnagCodeBoundedReading, KillsAndReapsTheReaderItGivesUp) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root can mount the FUSE file system of this test";
    }
    const auto files = hanging_files(1, snag_code_test::fuse_reads::hang_until_interrupted);
    const fuse_fixture fixture(files);
    SKIP_UNLESS_MOUNTED(fixture);
    const auto program = fixture.mapper_of(names_of(files));
    ASSERT_TRUE(program->ready());
    // snag-code run by a reaper of orphans, which inherits what it leaves.
    int report[2];
    ASSERT_EQ(pipe2(report, O_CLOEXEC), 0);
    const pid_t reaper = fork();
    if (reaper == 0) {
        close(report[0]);
        prctl(PR_SET_CHILD_SUBREAPER, 1);
        const auto [run, seconds] =
            fixture.run({"--pid", program->pid(), std::to_string(plug_base)});
        int status = 0;
        const pid_t left = waitpid(-1, &status, WNOHANG);
        const std::string what = left > 0    ? "a reader that ended but was not reaped"
                                 : left == 0 ? "a reader still running"
                                             : "nothing";
        const std::string text = what + "\n" + run.out + run.err;
        _exit(write(report[1], text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? 0
                                                                                              : 1);
    }
    close(report[1]);
    const std::string text = snag_test::read_all(report[0]);
    close(report[0]);
    int status = 0;
    waitpid(reaper, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
    EXPECT_EQ(text, "nothing\n" + plug_line +
                        "snag-code: warning: " + given_up(fixture.mount().file("hung1")) + "\n");
}

// The first child of a process, once it has one; -1 after ten seconds.
pid_t first_child_of(pid_t pid) {
    const std::string path =
        "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children";
    for (int tries = 0; tries < 1000; ++tries) {
        std::ifstream children(path);
        pid_t child = -1;
        if (children >> child) {
            return child;
        }
        usleep(10000);
    }
    return -1;
}

// A reader that does not run for reasons that are not its file's is waited
// for: here it is stopped, as a machine too busy to run it would hold it,
// for longer than a file may keep it waiting, after its file has kept it
// waiting, but less than that.
TEST(SnagCodeBoundedReading, WaitsForAReaderHeldByOtherThanItsFile) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root can mount the FUSE file system of this test";
    }
    snag_test::elf_section records;
    records.name = snag_tools::record_section;
    records.bytes = disk_record();
    const fuse_fixture fixture(
        {{"slow", snag_test::elf_image({records}), snag_code_test::fuse_reads::slow_first}});
    SKIP_UNLESS_MOUNTED(fixture);
    int started[2];
    ASSERT_EQ(pipe2(started, O_CLOEXEC), 0);
    // Stops the reader once it waits in its first read, continues it later.
    const pid_t holder = fork();
    if (holder == 0) {
        close(started[1]);
        pid_t snag_code = -1;
        if (read(started[0], &snag_code, sizeof snag_code) != sizeof snag_code) {
            _exit(1);
        }
        const pid_t reader = first_child_of(snag_code);
        if (reader < 0) {
            _exit(2);
        }
        usleep(1000000); // of the 3 seconds' wait of the first read
        kill(reader, SIGSTOP);
        usleep(8000000); // stopped once that read has answered, for 6 seconds
        kill(reader, SIGCONT);
        _exit(0);
    }
    close(started[0]);
    const auto [run, seconds] =
        fixture.run({"--binary", fixture.mount().file("slow"), std::to_string(disk_base)}, [&] {
            const pid_t self = getpid();
            if (write(started[1], &self, sizeof self) != sizeof self) {
                _exit(126);
            }
        });
    close(started[1]);
    int status = 0;
    waitpid(holder, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "no reader was stopped";
    expect_disk_explained(run);
    EXPECT_GT(seconds, 8);
}

// A normal user's process whose library was replaced or deleted by an
// upgrade: the kernel lets only a privileged user open the mapped file, so
// the warning says so, and the executable still explains its codes.
TEST(SnagCodeBoundedReading, SaysWhyAReplacedLibraryCannotBeReadByItsUser) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root can run the process and snag-code as another user";
    }
    // Copies that nobody may run, whatever directory holds the build.
    snag_code_test::reachable_copy copy;
    if (const std::string why = copy.why_nobody_cannot_run_it(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const std::string program_copy = copy.add(stripped_program, "program");
    const std::string mapper_copy = copy.add(mapper, "mapper");
    const std::string snag_code = copy.snag_code();
    const auto in_copy = [&](const std::string &name) { return (copy.path() / name).string(); };
    const auto as_nobody = snag_code_test::become_nobody;
    snag_test::child_options nobody;
    nobody.environment = copy.environment();
    nobody.before_exec = as_nobody;
    for (const bool replace : {true, false}) {
        SCOPED_TRACE(replace ? "replaced" : "deleted");
        const std::string plugin = in_copy("plugin.so");
        fs::copy_file(SNAG_CODE_PLUGIN, plugin, fs::copy_options::overwrite_existing);
        background_program program(program_copy, {plugin}, copy.environment(), as_nobody);
        ASSERT_TRUE(program.ready());
        fs::remove(plugin);
        if (replace) {
            fs::copy_file(SNAG_CODE_PROGRAM_UNEMBEDDED, plugin);
        }
        const auto run = snag_test::run_tool(
            {snag_code_test::env, snag_code},
            {"--pid", program.pid(), std::to_string(disk_base), std::to_string(plug_base)}, nobody);
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_EQ(lines_of(run.out),
                  (std::vector<std::string>{
                      std::to_string(disk_base) + "\tdisk\t0\tDISK_FULL\tDisk full",
                      std::to_string(plug_base) + "\tplug\t0\t-\t" + error_message(plug_base)}));
        // The path as the process's mappings show it, marked as deleted.
        const std::string expected = "snag-code: warning: cannot read " + plugin +
                                     " (deleted) of process " + program.pid() + ": the file was " +
                                     (replace ? "replaced" : "deleted") +
                                     " since the process mapped it, and only a user with "
                                     "CAP_SYS_ADMIN or CAP_CHECKPOINT_RESTORE may open it "
                                     "through /proc/" +
                                     program.pid() + "/map_files/";
        EXPECT_EQ(run.err.rfind(expected, 0), 0U) << run.err;
        EXPECT_EQ(lines_of(run.err).size(), 1U) << run.err;
    }

    // A file still at its path that its user may no longer read: that is
    // the reason given, not the kernel's refusal of map_files.
    const std::string plugin = in_copy("unreadable.so");
    fs::copy_file(SNAG_CODE_PLUGIN, plugin);
    background_program mapping(mapper_copy, {plugin}, copy.environment(), as_nobody);
    ASSERT_TRUE(mapping.ready());
    fs::permissions(plugin, fs::perms::none);
    const auto run =
        snag_test::run_tool({snag_code_test::env, snag_code},
                            {"--pid", mapping.pid(), std::to_string(plug_base)}, nobody);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(
        lines_of(run.err),
        (std::vector<std::string>{"snag-code: warning: cannot read " + plugin + " of process " +
                                      mapping.pid() + ": Permission denied",
                                  "snag-code: warning: process " + mapping.pid() +
                                      " holds no table descriptions in the files it has mapped"}));
}

#endif

} // namespace

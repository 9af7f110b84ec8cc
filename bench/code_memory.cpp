// SPDX-License-Identifier: MIT
// The memory that snag-code takes to read a large binary named with
// --binary, against what it takes to read the same file mapped by a
// process with --pid, in the same run: both read through the file's
// descriptor, so the first must stay within a small factor of the second
// however large the file.
//
//   snag_bench_code_memory SNAG_CODE [--smoke]
//
// The binary holds one table's record and a section of 256 MiB (8 MiB with
// --smoke, which runs each once and judges nothing). The figure is the peak
// resident size of snag-code and of the processes it starts, the median of
// the repetitions.
#include "elf_image.h"
#include "processes.h"

#include "codes.h"
#include "description.h"
#include "embedded_record.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using snag_bench::fail;
using snag_bench::median;

constexpr double goal = 2.0; // --binary's peak / --pid's, at most
constexpr int repetitions = 7;

// The binary: its headers and record, then the large section, written a
// piece at a time so that this program stays small.
void write_binary(const std::string &path, std::uint64_t large) {
    snag_test::elf_section records;
    records.name = snag_tools::record_section;
    records.bytes =
        snag_tools::description_record(snag_tools::parse_description("table bnch\nONE \"one\"\n"));
    const std::uint64_t start = std::uint64_t{1} << 20;
    snag_test::elf_section text;
    text.name = ".text";
    text.at_range = true;
    text.offset = start;
    text.size = large;
    const std::string image = snag_test::elf_image({records, text});
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || pwrite(fd, image.data(), image.size(), 0) != static_cast<ssize_t>(image.size())) {
        fail(path);
    }
    const std::string piece(1 << 20, '\x90');
    for (std::uint64_t done = 0; done < large; done += piece.size()) {
        if (pwrite(fd, piece.data(), piece.size(), static_cast<off_t>(start + done)) !=
            static_cast<ssize_t>(piece.size())) {
            fail(path);
        }
    }
    close(fd);
}

// snag-code's peak resident size in KiB, its children's included.
long peak_kib(const std::string &snag_code, const std::vector<std::string> &arguments) {
    const snag_bench::program_run run = snag_bench::run_program(snag_code, arguments, false);
    if (!WIFEXITED(run.status) || WEXITSTATUS(run.status) != 0) {
        std::fprintf(stderr, "snag_bench_code_memory: snag-code failed\n");
        std::exit(2);
    }
    return run.peak_kib;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: snag_bench_code_memory SNAG_CODE [--smoke]\n");
        return 2;
    }
    const std::string snag_code = argv[1];
    const bool smoke = argc > 2 && std::strcmp(argv[2], "--smoke") == 0;
    const std::uint64_t large = (smoke ? std::uint64_t{8} : std::uint64_t{256}) << 20;

    char directory[] = "/tmp/snag-bench.XXXXXX";
    if (mkdtemp(directory) == nullptr) {
        fail("mkdtemp");
    }
    const std::string binary = std::string(directory) + "/large";
    write_binary(binary, large);
    int input = -1;
    const pid_t mapper = snag_bench::start_mapper({binary}, true, input);
    const std::string code = std::to_string(snag_internal::base_of_name("bnch"));
    std::vector<long> by_binary, by_pid;
    for (int i = 0; i < (smoke ? 1 : repetitions); ++i) {
        by_binary.push_back(peak_kib(snag_code, {"--binary", binary, code}));
        by_pid.push_back(peak_kib(snag_code, {"--pid", std::to_string(mapper), code}));
    }
    close(input);
    waitpid(mapper, nullptr, 0);
    std::filesystem::remove_all(directory);

    const long subject = median(by_binary);
    const long baseline = median(by_pid);
    const double ratio = static_cast<double>(subject) / static_cast<double>(baseline);
    std::printf("%-52s %14s %14s %7s %8s  %s\n", "peak memory (subject / baseline)", "subject",
                "baseline", "ratio", "goal", "held");
    const bool held = smoke || ratio <= goal;
    std::printf("%-52s %11ld KiB %11ld KiB %7.2f %8s  %s\n",
                ("snag-code --binary, " + std::to_string(large >> 20) + " MiB binary").c_str(),
                subject, baseline, ratio, ("<= " + std::to_string(goal).substr(0, 3)).c_str(),
                smoke  ? "not judged (one run)"
                : held ? "yes"
                       : "NO");
    return held ? 0 : 1;
}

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

#include "codes.h"
#include "description.h"
#include "embedded_record.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr double goal = 2.0; // --binary's peak / --pid's, at most
constexpr int repetitions = 7;

[[noreturn]] void fail(const std::string &what) {
    std::fprintf(stderr, "snag_bench_code_memory: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(2);
}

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

// A process that maps the binary whole until its standard input ends.
pid_t start_mapper(const std::string &path, int &input) {
    int ready[2], wait[2];
    if (pipe2(ready, O_CLOEXEC) != 0 || pipe2(wait, O_CLOEXEC) != 0) {
        fail("pipe");
    }
    const pid_t pid = fork();
    if (pid == 0) {
        close(ready[0]);
        close(wait[1]);
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat status {};
        if (fd < 0 || fstat(fd, &status) != 0 ||
            mmap(nullptr, static_cast<std::size_t>(status.st_size), PROT_READ, MAP_PRIVATE, fd,
                 0) == MAP_FAILED) {
            _exit(1);
        }
        close(fd);
        (void)!write(ready[1], "r", 1);
        char end;
        (void)!read(wait[0], &end, 1);
        _exit(0);
    }
    close(ready[1]);
    close(wait[0]);
    char answer = 0;
    if (read(ready[0], &answer, 1) != 1) {
        fail("the mapping process");
    }
    close(ready[0]);
    input = wait[1];
    return pid;
}

// snag-code's peak resident size in KiB, its children's included.
long peak_kib(const std::string &snag_code, const std::vector<std::string> &arguments) {
    std::vector<char *> argv = {const_cast<char *>(snag_code.c_str())};
    for (const std::string &argument : arguments) {
        argv.push_back(const_cast<char *>(argument.c_str()));
    }
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        execv(snag_code.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) {
        fail("snag-code");
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "snag_bench_code_memory: snag-code failed\n");
        std::exit(2);
    }
    return usage.ru_maxrss;
}

long median(std::vector<long> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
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
    const pid_t mapper = start_mapper(binary, input);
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

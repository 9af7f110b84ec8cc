// SPDX-License-Identifier: MIT
// The time that snag-code takes to read a process that maps many files,
// against the time that cat takes to read the same files, in the same run:
// snag-code reads them in a few readers that take file after file, so the
// first must stay within a small factor of the second however many files
// there are.
//
//   snag_bench_code_files SNAG_CODE [--smoke]
//
// The process maps 20,000 small files (200 with --smoke, which runs each
// once and judges nothing). The figures are wall-clock times, the medians of
// the repetitions, snag-code's and cat's taken in turn.
#include "processes.h"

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

constexpr double goal = 5.0; // snag-code's time / cat's, at most
constexpr int repetitions = 7;

// The seconds that program takes with arguments; snag-code ends with 1 here:
// the files hold no descriptions, the code is unexplained.
double seconds_of(const std::string &program, const std::vector<std::string> &arguments) {
    const snag_bench::program_run run = snag_bench::run_program(program, arguments, true);
    if (!WIFEXITED(run.status) || WEXITSTATUS(run.status) > 1) {
        std::fprintf(stderr, "snag_bench_code_files: %s failed\n", program.c_str());
        std::exit(2);
    }
    return run.seconds;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: snag_bench_code_files SNAG_CODE [--smoke]\n");
        return 2;
    }
    const std::string snag_code = argv[1];
    const bool smoke = argc > 2 && std::strcmp(argv[2], "--smoke") == 0;
    const int files = smoke ? 200 : 20000;

    char directory[] = "/tmp/snag-bench.XXXXXX";
    if (mkdtemp(directory) == nullptr) {
        fail("mkdtemp");
    }
    std::vector<std::string> paths;
    for (int i = 0; i < files; ++i) {
        paths.push_back(std::string(directory) + "/" + std::to_string(i));
        const std::string contents = "data " + std::to_string(i) + "\n";
        const int fd = open(paths.back().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0 ||
            write(fd, contents.data(), contents.size()) != static_cast<ssize_t>(contents.size())) {
            fail(paths.back());
        }
        close(fd);
    }
    int input = -1;
    const pid_t mapper = snag_bench::start_mapper(paths, false, input);
    std::vector<double> by_snag_code, by_cat;
    for (int i = 0; i < (smoke ? 1 : repetitions); ++i) {
        by_snag_code.push_back(seconds_of(snag_code, {"--pid", std::to_string(mapper), "1"}));
        by_cat.push_back(seconds_of("/bin/cat", paths));
    }
    close(input);
    waitpid(mapper, nullptr, 0);
    std::filesystem::remove_all(directory);

    const double subject = median(by_snag_code);
    const double baseline = median(by_cat);
    const double ratio = subject / baseline;
    std::printf("%-52s %14s %14s %7s %8s  %s\n", "time (subject / baseline)", "subject", "baseline",
                "ratio", "goal", "held");
    const bool held = smoke || ratio <= goal;
    std::printf(
        "%-52s %12.3f s %12.3f s %7.2f %8s  %s\n",
        ("snag-code --pid, " + std::to_string(files) + " files mapped, against cat").c_str(),
        subject, baseline, ratio, ("<= " + std::to_string(goal).substr(0, 3)).c_str(),
        smoke  ? "not judged (one run)"
        : held ? "yes"
               : "NO");
    return held ? 0 : 1;
}

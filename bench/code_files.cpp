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
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr double goal = 5.0; // snag-code's time / cat's, at most
constexpr int repetitions = 7;

[[noreturn]] void fail(const std::string &what) {
    std::fprintf(stderr, "snag_bench_code_files: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(2);
}

// A process that maps every file until its standard input ends.
pid_t start_mapper(const std::vector<std::string> &paths, int &input) {
    int ready[2], wait[2];
    if (pipe2(ready, O_CLOEXEC) != 0 || pipe2(wait, O_CLOEXEC) != 0) {
        fail("pipe");
    }
    const pid_t pid = fork();
    if (pid == 0) {
        close(ready[0]);
        close(wait[1]);
        for (const std::string &path : paths) {
            const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0 || mmap(nullptr, 1, PROT_READ, MAP_PRIVATE, fd, 0) == MAP_FAILED) {
                _exit(1);
            }
            close(fd);
        }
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

// The seconds that program takes with arguments, its output to /dev/null.
double seconds_of(const std::string &program, const std::vector<std::string> &arguments) {
    std::vector<char *> argv = {const_cast<char *>(program.c_str())};
    for (const std::string &argument : arguments) {
        argv.push_back(const_cast<char *>(argument.c_str()));
    }
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) {
        fail(program);
    }
    // snag-code says 1: the files hold no descriptions, the code is unexplained.
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) {
        std::fprintf(stderr, "snag_bench_code_files: %s failed\n", program.c_str());
        std::exit(2);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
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
    const pid_t mapper = start_mapper(paths, input);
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

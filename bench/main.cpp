// SPDX-License-Identifier: MIT
// Runs the benchmarks, then judges the goals by the medians of the run.
//
//   snag_bench [--smoke] [--log-megabytes=N] [benchmark flags]
//
// --smoke runs every benchmark for one iteration, to prove that they all
// still run; it judges no figure, and the filters read a log of 1 MB.
// --log-megabytes sets the size of the filters' log (100 by default).
#include "generated_log.h"
#include "goals.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

int main(int argc, char **argv) {
    std::vector<char *> args(argv, argv + argc);
    bool smoke = false;
    constexpr std::string_view log_size_flag = "--log-megabytes=";
    std::size_t log_megabytes = 0;
    for (auto arg = args.begin() + 1; arg != args.end();) {
        if (std::strcmp(*arg, "--smoke") == 0) {
            smoke = true;
            arg = args.erase(arg);
        } else if (std::string_view(*arg).starts_with(log_size_flag)) {
            log_megabytes = std::strtoul(*arg + log_size_flag.size(), nullptr, 10);
            arg = args.erase(arg);
        } else {
            ++arg;
        }
    }
    bench::set_log_megabytes(log_megabytes != 0 ? log_megabytes
                             : smoke            ? 1
                                                : bench::default_log_megabytes);
    static char quick_time[] = "--benchmark_min_time=0";
    static char one_repetition[] = "--benchmark_repetitions=1";
    if (smoke) {
        args.insert(args.begin() + 1, {quick_time, one_repetition});
    }
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) {
        return 2;
    }
    const int status = bench::run_and_judge(!smoke);
    benchmark::Shutdown();
    return status;
}

// SPDX-License-Identifier: MIT
// Runs the benchmarks, then judges the goals by the medians of the run.
//
//   snag_bench [--smoke] [benchmark flags]
//
// --smoke runs every benchmark for one iteration, to prove that they all
// still run; it judges no figure.
#include "goals.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

int main(int argc, char **argv) {
    std::vector<char *> args(argv, argv + argc);
    bool smoke = false;
    for (auto arg = args.begin() + 1; arg != args.end(); ++arg) {
        if (std::strcmp(*arg, "--smoke") == 0) {
            smoke = true;
            args.erase(arg);
            break;
        }
    }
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

// SPDX-License-Identifier: MIT
// The default reporter writing one line to /dev/null, against the same line
// as one fprintf and against the line written piece by piece.
#include "baselines.h"
#include "fixtures.h"
#include "goals.h"

#include <benchmark/benchmark.h>

namespace {

using namespace bench;

// The code's table is found at once, so that the line is made of the
// reporter's own work and the writes.
template <typename Report>
void report_line(benchmark::State &state, Report report) {
    const numbered_tables tables(1);
    const hand_linked_dynamic_list list(tables);
    const stderr_to_dev_null quiet;
    if (!quiet.ok()) {
        state.SkipWithError("cannot redirect stderr to /dev/null");
        return;
    }
    const error_code code = tables.last_code();
    for (auto _ : state) {
        report(code);
    }
}

void snag_line(benchmark::State &state) {
    report_line(state,
                [](error_code code) { snag(report_origin, code, report_format, report_argument); });
}

void one_shot_line(benchmark::State &state) {
    report_line(state, [](error_code code) {
        report_one_shot(report_origin, error_message(code), report_argument);
    });
}

void piecewise_line(benchmark::State &state) {
    report_line(state, [](error_code code) {
        report_piecewise(report_origin, error_message(code), report_format, report_argument);
    });
}

BENCHMARK(snag_line);
BENCHMARK(one_shot_line);
BENCHMARK(piecewise_line);

// As fast as the one-shot line, which is the floor (one tcgetattr, one
// write); at least three times as fast as the piecewise line.
constexpr double against_one_shot = 1.1;
constexpr double against_piecewise = 1.0 / 3;

const goal_set reporter{
    goal{"snag line / one fprintf after tcgetattr", "snag_line", "one_shot_line", against_one_shot},
    goal{"snag line / piecewise line", "snag_line", "piecewise_line", against_piecewise},
};

} // namespace

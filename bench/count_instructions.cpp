// SPDX-License-Identifier: MIT
// The benchmarked operations, one per process, for counting their
// instructions under callgrind (see count-instructions.sh):
//
//   snag_bench_count --list            names and instruction limits
//   snag_bench_count NAME REPETITIONS  sets up NAME's scene, runs it once to
//                                      warm up, then REPETITIONS times inside
//                                      snag_count_measure, the one function
//                                      whose instructions are collected
#include "baselines.h"
#include "fixtures.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

// Counts the cost of one operation by repeating it inside a function with a plain, uninlined
// symbol that callgrind can collect by name. main builds the operation table, then either prints
// each name with its limit or hands the chosen entry to measure. measure builds the scene, stores
// the inputs in subject_code and subject_list, runs the operation once and then enters this loop.
// The run functions take no arguments and read those globals, so both must be set before the first
// run and the scene must stay alive until the loop ends.
extern "C" __attribute__((noinline)) void snag_count_measure(void (*run)(), long repetitions) {
    for (long i = 0; i < repetitions; ++i) {
        run();
    }
}

namespace {

using namespace bench;

// What the operation works on, set up before it is measured.
error_code subject_code;
// Set only in the caller_list scene and null in the others. It points at the list owned by
// measure's local caller_list, so it is valid only until measure returns.
const et_list *subject_list;
// The pointer itself is volatile, so the compiler must perform the store on every run and cannot
// drop a lookup whose text nobody reads.
const char *volatile sink;

// Its count is the loop and the indirect call alone, a cost that every other operation's count
// contains too.
void nothing() {}
void run_error_message() {
    sink = error_message(subject_code);
}
void run_bare_loop() {
    sink = bare_lookup(subject_code);
}
void run_exchange_loop() {
    sink = exchange_lookup(subject_code);
}
void run_mutex_loop() {
    sink = mutex_lookup(subject_code);
}
void run_strerror() {
    sink = std::strerror(static_cast<int>(subject_code));
}
void run_table_name() {
    sink = error_table_name(subject_code);
}
void run_snag_right() {
    sink = snag_right(subject_list, subject_code);
}
void run_range_loop() {
    sink = bare_range_lookup(subject_list, subject_code);
}
void run_snag_line() {
    snag(report_origin, subject_code, report_format, report_argument);
}
void run_one_shot_line() {
    // The text is looked up inside the counted run because this reporter takes a text, whereas
    // snag is given the code.
    report_one_shot(report_origin, error_message(subject_code), report_argument);
}
void run_piecewise_line() {
    report_piecewise(report_origin, error_message(subject_code), report_format, report_argument);
}

// Selects what measure builds around the run. report_to_null links the dynamic list as well as
// silencing stderr, so that the reported code has a text.
enum class subject_scene { code_only, dynamic_list, caller_list, report_to_null };

struct counted_operation {
    std::string name;
    void (*run)();
    subject_scene scene = subject_scene::code_only;
    // Above 0, measure takes the code from the last table and ignores the code field; at 0 it uses
    // that field.
    int tables = 0;
    const char *locale = "C";
    error_code code = 0; // for subject_scene::code_only
    long limit = 0;      // instructions; 0: no goal
};

// The one nonzero limit in the table; every other entry keeps the default 0.
constexpr long table_name_limit = 150;

std::vector<counted_operation> operations() {
    std::vector<counted_operation> all = {{"nothing", nothing}};
    for (const int n : {1, 8, 64, 512}) {
        const std::string of = "_last_of/" + std::to_string(n);
        all.push_back({"error_message" + of, run_error_message, subject_scene::dynamic_list, n});
        all.push_back({"bare_loop" + of, run_bare_loop, subject_scene::dynamic_list, n});
        all.push_back({"exchange_loop" + of, run_exchange_loop, subject_scene::dynamic_list, n});
        all.push_back({"mutex_loop" + of, run_mutex_loop, subject_scene::dynamic_list, n});
    }
    // The same ENOENT lookups are counted under both locales, since the text may come from the C
    // library's locale-dependent messages.
    for (const char *locale : {"C", "C.UTF-8"}) {
        const std::string in = std::string("/") + locale;
        all.push_back(
            {"strerror_enoent" + in, run_strerror, subject_scene::code_only, 0, locale, ENOENT});
        all.push_back({"error_message_enoent" + in, run_error_message, subject_scene::code_only, 0,
                       locale, ENOENT});
    }
    // The fallback is rare: counted, but held to no goal.
    all.push_back({"error_message_fallback", run_error_message, subject_scene::code_only, 0, "C",
                   unregistered_code});
    all.push_back({"table_name", run_table_name, subject_scene::code_only, 0, "C",
                   unregistered_code, table_name_limit});
    for (const int n : {1, 8, 64}) {
        const std::string of = "_last_of/" + std::to_string(n);
        all.push_back({"snag_right" + of, run_snag_right, subject_scene::caller_list, n});
        all.push_back({"range_loop" + of, run_range_loop, subject_scene::caller_list, n});
    }
    all.push_back({"snag_line", run_snag_line, subject_scene::report_to_null, 1});
    all.push_back({"one_shot_line", run_one_shot_line, subject_scene::report_to_null, 1});
    all.push_back({"piecewise_line", run_piecewise_line, subject_scene::report_to_null, 1});
    return all;
}

int measure(const counted_operation &operation, long repetitions) {
    // The locals are destroyed in reverse order, and that order matters: stderr comes back first,
    // then the lists are taken down, then the tables they were built from go, and the locale is
    // reset last.
    const scoped_locale locale(operation.locale);
    if (!locale.ok()) {
        std::fprintf(stderr, "locale %s not available\n", operation.locale);
        return 1;
    }
    const numbered_tables tables(operation.tables);
    // Optionals let the switch build only what the scene needs, while the objects live on past the
    // switch until measure returns.
    std::optional<hand_linked_dynamic_list> dynamic_list;
    std::optional<caller_owned_list> caller_list;
    std::optional<stderr_to_dev_null> quiet;
    // With 8 tables this is 8 * 256 = 2048, the base of the last table, so a list search has to
    // pass the seven tables before it.
    subject_code = operation.tables > 0 ? tables.last_code() : operation.code;
    switch (operation.scene) {
    case subject_scene::code_only:
        break;
    case subject_scene::dynamic_list:
        dynamic_list.emplace(tables);
        break;
    case subject_scene::caller_list:
        caller_list.emplace(tables);
        subject_list = caller_list->head();
        break;
    case subject_scene::report_to_null:
        dynamic_list.emplace(tables);
        quiet.emplace();
        break;
    }
    operation.run(); // bind symbols and load catalogues outside the count
    snag_count_measure(operation.run, repetitions);
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    const std::vector<counted_operation> all = operations();
    if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
        for (const counted_operation &operation : all) {
            std::printf("%s %ld\n", operation.name.c_str(), operation.limit);
        }
        return 0;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s --list | NAME REPETITIONS\n", argv[0]);
        return 2;
    }
    for (const counted_operation &operation : all) {
        if (operation.name == argv[1]) {
            // A repetition count that does not start with a number becomes 0: the warm-up still
            // runs, but the counted loop does nothing.
            return measure(operation, std::strtol(argv[2], nullptr, 10));
        }
    }
    std::fprintf(stderr, "%s: no operation named %s\n", argv[0], argv[1]);
    // Status 2 means a wrong command line or an unknown name; a locale that is not installed gives
    // 1 from measure.
    return 2;
}

// SPDX-License-Identifier: MIT
// The list lock's own code (list_lock.cpp, built here on relacy) under a
// checker of the C++ memory model, which runs it in every interleaving of
// its threads' steps, up to a number of preemptions, with every value that
// the model lets each load return, and reports a data race, a failed
// assertion or a deadlock. A holder changes the lists in two steps, holding
// them twice over and looking a code up in between, and does so twice;
// readers walk them twice each. The lists are relacy variables, so a walk
// that no order of the lock puts before or after a change is a data race.
//
// Two arrangements: one reader, searched deeply (three preemptions); and
// two readers whose threads share a slot, so that one of them queues on the
// mutex beside the other's walk (one preemption; the search grows fast with
// threads).
//
// Run with the names of the steps whose orders the lock needs (every
// needed order of list_lock.cpp): the lock must pass as it is, must ask for
// exactly those steps, and, in the first arrangement, must fail with each
// of them weakened in turn. Exit status 0 only when all of that holds.
#include "process_lists/list_lock.cpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iostream>
#include <streambuf>
#include <string_view>
#include <vector>

namespace {

using namespace snag_internal;

constexpr int rounds = 2;

// Set when a run saw two readers meet in one slot (a reader then moves on
// to another slot).
bool readers_met = false;

template <unsigned readers>
struct holder_and_readers : rl::test_suite<holder_and_readers<readers>, 1 + readers> {
    // The lists, as far as the check cares: the holder changes both, one
    // after the other, so a walk that sees them differ saw it half-way.
    rl::var<int> first;
    rl::var<int> second;

    void before() {
        readers_bypass.begin();
        for (reader_slot &slot : reader_slots) {
            slot.marked.begin();
        }
        list_mutex.begin();
        fork_handlers_once.begin();
        fork_handlers_registered = false;
        held_depth.begin();
        slot_shift.begin();
        first(RL_INFO) = 0;
        second(RL_INFO) = 0;
    }

    void after() {
        for (unsigned thread = 1; thread <= readers; ++thread) {
            readers_met = readers_met || slot_shift.value_of(thread) != 0;
        }
        readers_bypass.end();
        for (reader_slot &slot : reader_slots) {
            slot.marked.end();
        }
        list_mutex.end();
        fork_handlers_once.end();
    }

    void thread(unsigned thread) {
        if (thread == 0) {
            for (int round = 1; round <= rounds; ++round) {
                hold_lists();
                first(RL_INFO) = round;
                {
                    const list_reading own; // the holder reads directly
                    RL_ASSERT(first(RL_INFO) == round);
                }
                hold_lists();
                second(RL_INFO) = round;
                RL_ASSERT(release_lists());
                RL_ASSERT(release_lists());
            }
            RL_ASSERT(!release_lists());
        } else {
            for (int round = 0; round < rounds; ++round) {
                const list_reading reading;
                RL_ASSERT(first(RL_INFO) == second(RL_INFO));
            }
        }
    }
};

// Where relacy writes its report: a buffer of fixed size, since relacy
// takes every allocation made during a run for its own. It keeps the start
// of the report, which names the failure and the steps that led to it.
class report_buffer : public std::streambuf {
  public:
    report_buffer() { clear(); }
    void clear() { setp(text_.data(), text_.data() + text_.size()); }
    std::string_view text() const { return {pbase(), static_cast<std::size_t>(pptr() - pbase())}; }

  protected:
    int_type overflow(int_type ch) override { return traits_type::not_eof(ch); }

  private:
    std::array<char, std::size_t{1} << 16> text_{};
};

report_buffer report_text;
std::ostream report(&report_text);
std::ostream progress(nullptr); // relacy's progress lines, dropped

// Runs one arrangement with `weakened` (a step's name, or empty) one step
// weaker; true when relacy found nothing. Its report is then in
// report_text.
template <class arrangement>
bool passes(unsigned preemptions, std::string_view weakened) {
    snag_lock_check::steps = {};
    snag_lock_check::steps.weakened = weakened;
    report_text.clear();
    rl::test_params params;
    params.search_type = rl::sched_bound;
    params.context_bound = preemptions;
    params.output_stream = &report;
    params.progress_stream = &progress;
    return rl::simulate<arrangement>(params);
}

// The line of relacy's report that starts with `start`, or else the one
// after the test's name, which names the failure.
std::string_view line_of(std::string_view text, std::string_view start = {}) {
    std::string_view second_line;
    for (int line = 0; !text.empty(); ++line) {
        const std::size_t end = text.find('\n');
        const std::string_view this_line = text.substr(0, end);
        if (!start.empty() && this_line.starts_with(start)) {
            return this_line;
        }
        if (line == 1) {
            second_line = this_line;
        }
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return second_line;
}

// Runs an arrangement with the lock as it is; true when it passes and asks
// for exactly the steps named.
template <class arrangement>
bool passes_as_it_is(const char *name, unsigned preemptions,
                     const std::vector<std::string_view> &named) {
    bool good = passes<arrangement>(preemptions, {});
    if (good) {
        std::cout << name << ": passes, " << line_of(report_text.text(), "iterations:") << '\n';
    } else {
        std::cout << name << ": FAILS\n" << report_text.text() << '\n';
    }
    const auto &steps = snag_lock_check::steps;
    std::vector<std::string_view> asked(
        steps.met.begin(), steps.met.begin() + static_cast<std::ptrdiff_t>(steps.met_count));
    std::vector<std::string_view> expected = named;
    std::sort(asked.begin(), asked.end());
    std::sort(expected.begin(), expected.end());
    if (asked != expected) {
        std::cout << name << ": the steps whose orders the lock asked for differ from those named:";
        for (const std::string_view step : asked) {
            std::cout << ' ' << step;
        }
        std::cout << '\n';
        good = false;
    }
    return good;
}

} // namespace

int main(int argc, char **argv) {
    const std::vector<std::string_view> named(argv + 1, argv + argc);
    using one_reader = holder_and_readers<1>;
    using two_readers = holder_and_readers<2>;
    constexpr unsigned deep = 3;
    constexpr unsigned shallow = 1;

    bool good = passes_as_it_is<one_reader>("a holder and one reader", deep, named);

    // Thread pointers that the lock's hash puts in one slot, as it does
    // with 2 and 31 stack sizes.
    snag_lock_check::thread_identities[2] = 31 * (std::uintptr_t{8} << 20);
    readers_met = false;
    good = passes_as_it_is<two_readers>("a holder and two readers in one slot", shallow, named) &&
           good;
    if (!readers_met) {
        std::cout << "the two readers never shared a slot: give them thread pointers that do\n";
        good = false;
    }

    for (const std::string_view step : named) {
        if (passes<one_reader>(deep, step)) {
            std::cout << "planted fault, " << step << " weakened: PASSES, so the check misses it\n";
            good = false;
        } else {
            std::cout << "planted fault, " << step
                      << " weakened: found: " << line_of(report_text.text()) << '\n';
        }
    }
    return good ? 0 : 1;
}

// SPDX-License-Identifier: MIT
// The texts of each thread, and the two slots that any thread may swap:
// fallback texts and table names stay what they were on the thread that
// asked for them, and every swap returns exactly the value it replaced.
#include "codes.h"
#include "process_state.h"

#include <snag.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <latch>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int worker_count = 8;
constexpr std::string_view alphabet = snag_internal::name_alphabet;

// A table part of thread t that no table covers, and what its codes and
// names read. Its name is the letter of t and that of position p (1..63).
std::string name_of(int thread, int position) {
    return {alphabet[static_cast<std::size_t>(thread)],
            alphabet[static_cast<std::size_t>(position - 1)]};
}
error_code unregistered_part(int thread, int position) {
    return snag_internal::base_of_name(name_of(thread, position));
}
std::string fallback_of(int thread, int position, int offset) {
    return "Unknown code " + name_of(thread, position) + " " + std::to_string(offset);
}
// A table part of thread t for a table that it registers itself: "ZZ" and
// the letter of t. The first letter of a three-letter name reaches into the
// identity bits (bits 8..23), where a two-letter name has zeros and Z has
// not, so it meets no unregistered part and not the shared table; the
// letter of t keeps it from every other thread's.
error_code own_part(int thread) {
    return snag_internal::base_of_name(std::string("ZZ") +
                                       alphabet[static_cast<std::size_t>(thread)]);
}

// Runs body(t) on worker_count threads at once.
template <typename Body>
void on_threads_at_once(Body body) {
    std::latch start(worker_count);
    std::vector<std::thread> threads;
    for (int thread = 0; thread < worker_count; ++thread) {
        threads.emplace_back([&start, &body, thread] {
            start.arrive_and_wait();
            body(thread);
        });
    }
    for (std::thread &thread : threads) {
        thread.join();
    }
}

TEST(ThreadTexts, AnotherThreadNeverChangesATextOfThisOne) {
    const char *fallback = error_message(unregistered_part(0, 1) + 7);
    const char *name = error_table_name(unregistered_part(0, 2));
    const char *other_fallback = nullptr;
    const char *other_name = nullptr;
    std::thread other([&] {
        other_fallback = error_message(unregistered_part(1, 3) + 200);
        other_name = error_table_name(unregistered_part(1, 4));
        EXPECT_EQ(other_fallback, fallback_of(1, 3, 200));
        EXPECT_EQ(other_name, name_of(1, 4));
    });
    other.join();
    EXPECT_NE(other_fallback, fallback);
    EXPECT_NE(other_name, name);
    EXPECT_EQ(fallback, fallback_of(0, 1, 7));
    EXPECT_EQ(name, name_of(0, 2));
}

// Distinct procedures of each kind, one for each thread: their bodies
// differ, so no linker folds two of them into one address.
std::atomic<int> last_called{0};
template <int N>
void quiet_reporter(const char *, error_code, const char *, va_list) {
    last_called = N;
}
template <int N>
const char *marking_translator(const char *text) {
    last_called = N;
    return text;
}
static_assert(worker_count == 8, "one procedure of each kind for each thread");
constexpr std::array<reporter_proc, worker_count> reporters = {
    quiet_reporter<0>, quiet_reporter<1>, quiet_reporter<2>, quiet_reporter<3>,
    quiet_reporter<4>, quiet_reporter<5>, quiet_reporter<6>, quiet_reporter<7>};
constexpr std::array<translator_proc, worker_count> translators = {
    marking_translator<0>, marking_translator<1>, marking_translator<2>, marking_translator<3>,
    marking_translator<4>, marking_translator<5>, marking_translator<6>, marking_translator<7>};

// Every thread installs its own procedure again and again, and every
// installation is handed back exactly once: by the swap that replaced it,
// or, for the last one, by the swap that restores the slot.
template <typename Proc>
void expect_each_value_returned_once(Proc (*swap)(Proc), const std::array<Proc, worker_count> &own,
                                     Proc at_rest) {
    constexpr int swaps = 20000;
    const Proc before = swap(at_rest);
    std::vector<std::map<Proc, long>> returned(worker_count);
    on_threads_at_once([&](int thread) {
        const Proc mine = own[static_cast<std::size_t>(thread)];
        for (int i = 0; i < swaps; ++i) {
            ++returned[static_cast<std::size_t>(thread)][swap(mine)];
        }
    });
    std::map<Proc, long> total;
    for (const auto &counts : returned) {
        for (const auto &[proc, count] : counts) {
            total[proc] += count;
        }
    }
    ++total[swap(before)];
    EXPECT_EQ(total[at_rest], 1);
    for (const Proc proc : own) {
        EXPECT_EQ(total[proc], swaps);
    }
    EXPECT_EQ(total.size(), own.size() + 1);
}

TEST(ThreadSlots, EveryHookSwapReturnsWhatItReplaced) {
    const reporter_proc before = reset_snag_hook();
    const reporter_proc default_reporter = reset_snag_hook();
    expect_each_value_returned_once(set_snag_hook, reporters, default_reporter);
    set_snag_hook(before);
}

TEST(ThreadSlots, EveryTranslatorSwapReturnsWhatItReplaced) {
    const snag_test::process_state saved;
    expect_each_value_returned_once(set_snag_gettext, translators, translator_proc{nullptr});
}

// The mixed workload: every thread asks for fallback texts and names of its
// own, looks up a registered code, and reports, while some threads swap the
// translator and others the hook.
const char *const mixed_texts[] = {"shared zero", "shared one"};
const char *const translated_texts[] = {"geteilt null", "geteilt eins"};
constexpr error_code mixed_base = snag_internal::base_of_name("__");
constexpr int mixed_count = 2;

const char *translate_shared(const char *text) {
    for (int i = 0; i < mixed_count; ++i) {
        if (text == mixed_texts[i]) {
            return translated_texts[i];
        }
    }
    return text;
}
const char *translate_nothing(const char *) {
    return nullptr;
}
const translator_proc workload_translators[] = {nullptr, translate_shared, translate_nothing};

// A translator that reads state of its own, which the thread that installs
// it sets just before: every thread that calls it must see that state, which
// the installation hands over and nothing else does.
const char *translator_state[mixed_count];
const char *translate_by_state(const char *text) {
    for (int i = 0; i < mixed_count; ++i) {
        if (text == mixed_texts[i]) {
            return translator_state[i];
        }
    }
    return nullptr;
}

// Under the thread sanitizer, a lookup whose read of the translator does
// not acquire its installation races with the setting of the state. The
// threads look up until each sees the translation; only then do they meet
// the installing thread again.
TEST(ThreadTexts, TranslatorInstalledMeanwhileSeesItsOwnState) {
    const snag_test::process_state saved;
    set_snag_gettext(nullptr);
    const error_table shared{mixed_texts, mixed_base, mixed_count};
    ASSERT_EQ(add_error_table(&shared), 0);
    constexpr auto patience = std::chrono::seconds(30);
    std::atomic<int> looking{0};
    std::vector<long> wrong(worker_count);
    std::vector<int> translated(worker_count);
    on_threads_at_once([&](int thread) {
        if (thread == 0) {
            // Installs once every other thread has looked up without it.
            while (looking.load(std::memory_order_acquire) < worker_count - 1) {
                std::this_thread::yield();
            }
            translator_state[0] = translated_texts[0];
            translator_state[1] = translated_texts[1];
            set_snag_gettext(translate_by_state);
            return;
        }
        const auto deadline = std::chrono::steady_clock::now() + patience;
        for (long round = 0; std::chrono::steady_clock::now() < deadline; ++round) {
            const int entry = static_cast<int>(round % mixed_count);
            const char *text = error_message(mixed_base + entry);
            if (round == 0) {
                looking.fetch_add(1, std::memory_order_release);
            }
            if (text == translated_texts[entry]) {
                translated[static_cast<std::size_t>(thread)] = 1;
                break;
            }
            wrong[static_cast<std::size_t>(thread)] += text == mixed_texts[entry] ? 0 : 1;
        }
    });
    EXPECT_EQ(remove_error_table(&shared), 0);
    for (int thread = 1; thread < worker_count; ++thread) {
        EXPECT_EQ(translated[static_cast<std::size_t>(thread)], 1) << "thread " << thread;
        EXPECT_EQ(wrong[static_cast<std::size_t>(thread)], 0) << "thread " << thread;
    }
}

std::atomic<long> delivered{0};
std::atomic<long> misdelivered{0};

// Each report's detail is its origin, and its code one of the shared table's.
template <int N>
void checking_reporter(const char *origin, error_code code, const char *format, va_list args) {
    last_called = N;
    char detail[64];
    std::vsnprintf(detail, sizeof detail, format, args);
    const bool whole = code - mixed_base >= 0 && code - mixed_base < mixed_count &&
                       std::strcmp(detail, origin) == 0;
    ++(whole ? delivered : misdelivered);
}
const reporter_proc workload_reporters[] = {checking_reporter<0>, checking_reporter<1>,
                                            checking_reporter<2>};

struct thread_tally {
    long rounds = 0;
    long wrong = 0;
    long reports = 0;
};

void one_round(int thread, int round, thread_tally &tally) {
    const auto check = [&tally](bool good) { tally.wrong += good ? 0 : 1; };
    const int position = round % static_cast<int>(alphabet.size()) + 1;
    const int offset = round % 256;
    const std::string fallback_text = fallback_of(thread, position, offset);
    const std::string name_text = name_of(thread, position);

    const char *fallback = error_message(unregistered_part(thread, position) + offset);
    const char *name = error_table_name(unregistered_part(thread, position) + offset);
    check(fallback == fallback_text);
    check(name == name_text);

    const int entry = round % mixed_count;
    const char *text = error_message(mixed_base + entry);
    check(text == mixed_texts[entry] || text == translated_texts[entry]);

    constexpr std::size_t kinds = std::size(workload_reporters);
    const auto pick = static_cast<std::size_t>(round) % kinds;
    switch (thread % 3) {
    case 0:
        set_snag_gettext(workload_translators[pick]);
        break;
    case 1:
        set_snag_hook(workload_reporters[pick]);
        break;
    default: {
        // Registrations and removals beside the lookups of the others.
        static const char *const own_texts[] = {"own zero", "own one"};
        const error_table own{own_texts, own_part(thread), 2};
        check(add_error_table(&own) == 0);
        check(error_message(own_part(thread) + 1) == own_texts[1]);
        check(remove_error_table(&own) == 0);
        break;
    }
    }
    const std::string origin = "thread " + std::to_string(thread);
    snag(origin.c_str(), mixed_base + round % mixed_count, "%s", origin.c_str());
    ++tally.reports;

    // Whatever the other threads did meanwhile, this thread's texts stand.
    check(fallback == fallback_text);
    check(name == name_text);
    ++tally.rounds;
}

TEST(ThreadTexts, MixedWorkloadSeesNoWrongText) {
    const snag_test::process_state saved;
    const error_table shared{mixed_texts, mixed_base, mixed_count};
    ASSERT_EQ(add_error_table(&shared), 0);
    const reporter_proc before = set_snag_hook(workload_reporters[0]);
    delivered = 0;
    misdelivered = 0;

    constexpr int rounds = 3000;
    std::vector<thread_tally> tallies(worker_count);
    on_threads_at_once([&tallies](int thread) {
        thread_tally &tally = tallies[static_cast<std::size_t>(thread)];
        for (int round = 0; round < rounds; ++round) {
            one_round(thread, round, tally);
        }
    });

    set_snag_hook(before);
    EXPECT_EQ(remove_error_table(&shared), 0);
    long reports = 0;
    for (int thread = 0; thread < worker_count; ++thread) {
        const thread_tally &tally = tallies[static_cast<std::size_t>(thread)];
        EXPECT_EQ(tally.rounds, rounds) << "thread " << thread;
        EXPECT_EQ(tally.wrong, 0) << "thread " << thread;
        reports += tally.reports;
    }
    EXPECT_EQ(delivered.load(), reports);
    EXPECT_EQ(misdelivered.load(), 0);
}

} // namespace

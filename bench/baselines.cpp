// SPDX-License-Identifier: MIT
#include "baselines.h"

#include "codes.h"

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <pthread.h>
#include <termios.h>
#include <unistd.h>

namespace bench {

namespace {

using snag_internal::has_identity_of;

// What a caller would write by hand to share the lists between threads: the
// C library's recursive mutex around the walk.
constinit pthread_mutex_t walk_mutex = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;

// A mark on a cache line of its own for each thread, so that the exchange
// never meets another thread's; initial-exec, as the library's thread-local
// variables are, so that reaching it costs no call.
struct alignas(64) reading_mark {
    std::atomic<int> marked{0};
};
constinit thread_local __attribute__((tls_model("initial-exec"))) reading_mark own_mark;

const char *text_in(const et_list *list, error_code table_part, int offset) {
    for (; list != nullptr; list = list->next) {
        if (has_identity_of(*list->table, table_part)) {
            return offset < list->table->count ? list->table->messages[offset] : nullptr;
        }
    }
    return nullptr;
}

const char *search_process_lists(error_code code) {
    const int offset = snag_internal::offset_of(code);
    const error_code table_part = snag_internal::table_part_of(code);
    const char *text = text_in(_et_list, table_part, offset);
    return text != nullptr ? text : text_in(_et_dynamic_list, table_part, offset);
}

} // namespace

__attribute__((noinline)) const char *bare_lookup(error_code code) {
    return search_process_lists(code);
}

__attribute__((noinline)) const char *exchange_lookup(error_code code) {
    own_mark.marked.exchange(1, std::memory_order_seq_cst);
    const char *text = search_process_lists(code);
    own_mark.marked.store(0, std::memory_order_release);
    return text;
}

__attribute__((noinline)) const char *mutex_lookup(error_code code) {
    pthread_mutex_lock(&walk_mutex);
    const char *text = search_process_lists(code);
    pthread_mutex_unlock(&walk_mutex);
    return text;
}

__attribute__((noinline)) const char *bare_range_lookup(const et_list *list, error_code code) {
    for (; list != nullptr; list = list->next) {
        const error_table &table = *list->table;
        // code - base compared with count, so that no sum can overflow.
        if (code >= table.base && table.count > 0 &&
            static_cast<std::uint64_t>(code) - static_cast<std::uint64_t>(table.base) <
                static_cast<std::uint64_t>(table.count)) {
            return table.messages[code - table.base];
        }
    }
    return nullptr;
}

__attribute__((noinline)) void report_one_shot(const char *origin, const char *text,
                                               const char *argument) {
    termios modes;
    const bool terminal = tcgetattr(fileno(stderr), &modes) == 0;
    const bool own_return = terminal && (modes.c_oflag & (OPOST | ONLCR)) != (OPOST | ONLCR);
    std::fprintf(stderr, own_return ? "%s: %s while writing %s\r\n" : "%s: %s while writing %s\n",
                 origin, text, argument);
    std::fflush(stderr);
}

__attribute__((noinline)) void report_piecewise(const char *origin, const char *text,
                                                const char *format, ...) {
    std::fputs(origin, stderr);
    std::fputs(": ", stderr);
    std::fputs(text, stderr);
    std::fputc(' ', stderr);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    if (isatty(fileno(stderr))) {
        termios modes;
        if (tcgetattr(fileno(stderr), &modes) != 0 ||
            (modes.c_oflag & (OPOST | ONLCR)) != (OPOST | ONLCR)) {
            std::fputc('\r', stderr);
        }
    }
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

} // namespace bench

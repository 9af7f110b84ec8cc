#include "baselines.h"

#include "tables/codes.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

namespace bench {

namespace {

using snag_internal::has_identity_of;

// Built like the library's bracket: a futex word with an owner, named by the
// thread pointer, and a depth, so that the holder may take it again; the
// waiting and the waking out of line.
class RecursiveLock {
  public:
    int lock() {
        if (held_by_caller()) {
            if (depth_ == UINT_MAX) {
                return -1;
            }
            ++depth_;
            return 0;
        }
        if (int expected = 0;
            !word_.compare_exchange_strong(expected, 1, std::memory_order_acquire)) {
            wait();
        }
        owner_.store(__builtin_thread_pointer(), std::memory_order_relaxed);
        depth_ = 1;
        return 0;
    }
    int unlock() {
        if (!held_by_caller()) {
            return -1;
        }
        if (--depth_ == 0) {
            owner_.store(nullptr, std::memory_order_relaxed);
            if (word_.exchange(0, std::memory_order_release) == 2) {
                wake();
            }
        }
        return 0;
    }

  private:
    bool held_by_caller() const {
        return owner_.load(std::memory_order_relaxed) == __builtin_thread_pointer();
    }
    [[gnu::noinline, gnu::cold]] void wait() {
        const int saved_errno = errno;
        while (word_.exchange(2, std::memory_order_acquire) != 0) {
            syscall(SYS_futex, &word_, FUTEX_WAIT_PRIVATE, 2, nullptr, nullptr, 0);
        }
        errno = saved_errno;
    }
    [[gnu::noinline, gnu::cold]] void wake() {
        const int saved_errno = errno;
        syscall(SYS_futex, &word_, FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
        errno = saved_errno;
    }
    std::atomic<int> word_{0}; // 0 free, 1 held, 2 held and waited for
    std::atomic<void *> owner_{nullptr};
    unsigned depth_ = 0;
};

constinit RecursiveLock recursive_lock;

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

__attribute__((noinline)) int baseline_lock() {
    return recursive_lock.lock();
}
__attribute__((noinline)) int baseline_unlock() {
    return recursive_lock.unlock();
}

__attribute__((noinline)) const char *locked_bare_lookup(error_code code) {
    baseline_lock();
    const char *text = search_process_lists(code);
    baseline_unlock();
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

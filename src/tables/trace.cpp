// SPDX-License-Identifier: MIT
// The trace settings, read once from "SNAG_DEBUG" and "SNAG_DEBUG_FILE", and
// the trace lines. The trace never holds up a registration or a lookup: it
// sets itself up once, before the list lock is taken, and opens and writes
// its file without waiting; each step below says how.
#include "tables/trace.h"

#include "codes.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace snag_internal {
namespace {

inline constexpr std::uint32_t trace_tables = 0x1;
// Bit 0x8000 is the library's own (snag(3) says so) and does nothing: a
// value with no other bit set opens no file.
inline constexpr std::uint32_t reserved_bit = 0x8000;

inline constexpr char flags_variable[] = "SNAG_DEBUG";
inline constexpr char file_variable[] = "SNAG_DEBUG_FILE";
inline constexpr char terminal_path[] = "/dev/tty";

inline constexpr int no_file = -1;
// Opened and written without waiting: a FIFO with no reader cannot be
// opened, and falls back like any other file that cannot be opened. Appending, so that the lines of
// several processes sharing one file stay whole; close-on-exec, so that the
// programs run later do not inherit it.
inline constexpr int open_flags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
inline constexpr mode_t new_file_mode = 0666; // less the umask, as fopen makes files

// Written only by the setup and read only after pthread_once has returned,
// which orders the reads after the writes; the descriptor is written once
// more, by the close at unload.
constinit std::uint32_t debug_flags = 0;
constinit std::atomic<int> debug_file{no_file};
constinit pthread_once_t trace_once = PTHREAD_ONCE_INIT;

// Any number strtoul takes with base 0, low 32 bits kept; anything else is 0.
std::uint32_t flags_from_environment() {
    const char *value = std::getenv(flags_variable);
    if (value == nullptr) {
        return 0;
    }
    char *end = nullptr;
    errno = 0;
    const unsigned long flags = std::strtoul(value, &end, 0);
    if (*end != '\0' || errno == ERANGE) {
        return 0;
    }
    return static_cast<std::uint32_t>(flags);
}

// A process that may have raised privileges must not be steered into writing
// to a file of someone else's choosing.
bool may_choose_trace_file() {
    return getuid() == geteuid() && getgid() == getegid() && prctl(PR_GET_DUMPABLE) > 0;
}

int open_trace_file() {
    if (may_choose_trace_file()) {
        if (const char *path = secure_getenv(file_variable); path != nullptr) {
            if (const int file = open(path, open_flags, new_file_mode); file != no_file) {
                return file;
            }
        }
    }
    return open(terminal_path, open_flags, new_file_mode);
}

// The close at unload, so that loading and unloading the library again and
// again leaves no descriptor behind. A handler that a shared object registers with
// atexit is run by glibc when dlclose unloads that object (and at exit, like
// any other), and only once a file was opened is it registered: a process
// without a trace pays nothing, and the library needs no static constructor
// or destructor for it. (A destructor function would run at every unload and
// exit, trace or not.) At exit, a line that another thread is still writing
// is lost; should the handler find no memory, the descriptor stays open
// until the process ends, as it did before.
void close_trace_file() {
    const int file = debug_file.exchange(no_file, std::memory_order_relaxed);
    if (file != no_file) {
        static_cast<void>(close(file));
    }
}

void set_up_trace() {
    const int saved_errno = errno;
    debug_flags = flags_from_environment() & ~reserved_bit;
    if (debug_flags != 0) {
        const int file = open_trace_file();
        debug_file.store(file, std::memory_order_relaxed);
        if (file == no_file) {
            debug_flags = 0;
        } else {
            static_cast<void>(std::atexit(close_trace_file));
        }
    }
    errno = saved_errno;
}

const char *label_of(table_event event) {
    switch (event) {
    case table_event::added:
        return "add_error_table";
    case table_event::removed:
        return "remove_error_table";
    case table_event::removal_failed:
        return "remove_error_table FAILED";
    }
    return "";
}

} // namespace

// Under pthread_once, before the list lock is taken. A child of fork
// inherits the result, and the C library starts the setup afresh if the
// parent was in the middle of it.
void init_debug_trace() {
    static_cast<void>(pthread_once(&trace_once, set_up_trace));
}

void format_trace_line(trace_line &line, table_event event, const error_table &record) {
    line.length = 0;
    if ((debug_flags & trace_tables) == 0) {
        return;
    }
    // The name is made here rather than by error_table_name, whose buffer
    // belongs to the caller.
    char name[max_name_length + 1];
    *write_table_name(name, record.base) = '\0';
    // The "0x" before "%p" doubles the one this C library prints itself; the
    // lines have always looked like this, and programs that read traces
    // match them as they are.
    const int length = std::snprintf(line.text, trace_line::capacity, "%s: %s (0x%p)\n",
                                     label_of(event), name, static_cast<const void *>(&record));
    if (length > 0) {
        line.length = std::min(static_cast<std::size_t>(length), trace_line::capacity - 1);
    }
}

void write_trace_line(const trace_line &line) {
    if (line.length == 0) {
        return;
    }
    // One write(2) at the moment of the event: nothing is buffered, so
    // nothing is lost at _exit or abort and nothing is written twice after
    // fork. Errors are ignored: the trace never changes what a registration
    // reports, and a full pipe or terminal loses the line rather than wait.
    const int saved_errno = errno;
    const ssize_t written =
        write(debug_file.load(std::memory_order_relaxed), line.text, line.length);
    static_cast<void>(written);
    errno = saved_errno;
}

} // namespace snag_internal

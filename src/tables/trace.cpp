// The trace settings, read once from "SNAG_DEBUG" and "SNAG_DEBUG_FILE", and
// the trace lines. Both variables are touched only under the list lock.
#include "tables/trace.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sys/prctl.h>
#include <unistd.h>

namespace snag_internal {
namespace {

inline constexpr std::uint32_t trace_tables = 0x1;
inline constexpr std::uint32_t trace_initialised = 0x8000;

inline constexpr char flags_variable[] = "SNAG_DEBUG";
inline constexpr char file_variable[] = "SNAG_DEBUG_FILE";
inline constexpr char terminal_path[] = "/dev/tty";

constinit std::uint32_t debug_flags = 0;
constinit std::FILE *debug_file = nullptr;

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

std::FILE *open_trace_stream() {
    if (may_choose_trace_file()) {
        if (const char *path = secure_getenv(file_variable); path != nullptr) {
            if (std::FILE *file = std::fopen(path, "a"); file != nullptr) {
                return file;
            }
        }
    }
    return std::fopen(terminal_path, "a");
}

const char *label_of(TableEvent event) {
    switch (event) {
    case TableEvent::added:
        return "add_error_table";
    case TableEvent::removed:
        return "remove_error_table";
    case TableEvent::removal_failed:
        return "remove_error_table FAILED";
    }
    return "";
}

} // namespace

void init_debug_trace() {
    if ((debug_flags & trace_initialised) != 0) {
        return;
    }
    debug_flags = flags_from_environment() | trace_initialised;
    if (debug_flags == trace_initialised) {
        return;
    }
    debug_file = open_trace_stream();
    if (debug_file == nullptr) {
        debug_flags = trace_initialised;
    }
}

void trace_table(TableEvent event, const error_table &record) {
    if ((debug_flags & trace_tables) == 0) {
        return;
    }
    // Write errors are ignored: the trace must never change what the
    // registration reports.
    static_cast<void>(std::fprintf(debug_file, "%s: %s (0x%p)\n", label_of(event),
                                   error_table_name(record.base),
                                   static_cast<const void *>(&record)));
}

} // namespace snag_internal

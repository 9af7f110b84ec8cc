// SPDX-License-Identifier: MIT
// The registration trace: switched on from the environment, for
// add_error_table and remove_error_table only.
//
// A trace line is made in two steps so that nothing slow happens under the
// list lock: format_trace_line copies what the line needs while the lock is
// held (the record may be freed right after), and write_trace_line hands it
// to the trace file once the lock is released.
#pragma once

#include <snag.h>

#include <cstddef>

namespace snag_internal {

enum class table_event { added, removed, removal_failed };

// Reads the environment and opens the trace file, once per process, from
// any thread. Call it before taking the list lock: opening may be slow.
void init_debug_trace();

// One trace line, empty unless table tracing is on.
struct trace_line {
    // "remove_error_table FAILED: " + a name + " (0x" + a pointer + ")\n"
    static constexpr std::size_t capacity = 96;
    char text[capacity];
    std::size_t length = 0;
};

// Fills line for event about record, when table tracing is on. The caller
// has called init_debug_trace.
void format_trace_line(trace_line &line, table_event event, const error_table &record);

// Appends the line to the trace file in one write that never waits; errors
// are ignored. Does nothing for an empty line.
void write_trace_line(const trace_line &line);

} // namespace snag_internal

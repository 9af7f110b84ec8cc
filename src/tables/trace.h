// The registration trace: switched on from the environment, written from
// inside the list lock by add_error_table and remove_error_table only.
#pragma once

#include "api.h"

namespace snag_internal {

enum class TableEvent { added, removed, removal_failed };

// Reads the environment and opens the trace stream on its first call only.
// The caller holds the list lock.
void init_debug_trace();

// Writes the line for event about record, when table tracing is on. The
// caller holds the list lock and has called init_debug_trace.
void trace_table(TableEvent event, const error_table &record);

} // namespace snag_internal

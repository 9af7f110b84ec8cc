// SPDX-License-Identifier: MIT
// error_table_name and the buffer of each thread that holds its result.
#include "codes.h"
#include "thread_local.h"

namespace {
constinit SNAG_THREAD_LOCAL char table_name_buffer[snag_internal::max_name_length + 1];
}

const char *error_table_name(error_code value) {
    *snag_internal::write_table_name(table_name_buffer, value) = '\0';
    return table_name_buffer;
}

/* SPDX-License-Identifier: MIT */
/* A shared library with a table, loaded by the program at run time. */
#include "plugin_errors.h"

const char *plugin_first_name(void) {
    return plug_error_name(ERROR_TABLE_BASE_plug);
}

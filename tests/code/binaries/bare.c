/* SPDX-License-Identifier: MIT */
/* A program that uses its table without the library, so that it links
 * statically, for another machine or with nothing but the C library: only
 * the name function keeps code of the table, not the record. */
#include "disk_errors.h"

int main(int argc, char **argv) {
    (void)argv;
    return disk_error_name(ERROR_TABLE_BASE_disk + argc) == NULL;
}

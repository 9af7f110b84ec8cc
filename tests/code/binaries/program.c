/* SPDX-License-Identifier: MIT */
/* A program with a table of its own, as snag-code --pid finds it: it
 * registers the table, loads the shared libraries named as arguments, says
 * "ready" and waits until its standard input ends. */
#include "disk_errors.h"

#include <dlfcn.h>
#include <stdio.h>

int main(int argc, char **argv) {
    if (add_error_table(&error_table_disk) != 0) {
        return 1;
    }
    for (int i = 1; i < argc; ++i) {
        if (dlopen(argv[i], RTLD_NOW) == NULL) {
            fprintf(stderr, "%s\n", dlerror());
            return 1;
        }
    }
    puts("ready");
    fflush(stdout);
    while (getchar() != EOF) {
    }
    return 0;
}

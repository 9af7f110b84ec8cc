/* SPDX-License-Identifier: MIT */
/* A small program using the library the way its callers do. */
#include <snag.h>

#include <errno.h>
#include <stdio.h>

/* The table "demo": its base is the name read in base 64, times 256. */
#define DEMO_BASE ((error_code)0x79F9E900)
#define DEMO_DISK_FULL (DEMO_BASE + 0)
#define DEMO_NOT_READY (DEMO_BASE + 1)

static const char *const demo_messages[] = {
    "Disk full",
    "Device not ready",
};

static const struct error_table demo_table = {demo_messages, DEMO_BASE,
                                              2};

static void show(error_code code) {
    printf("%-12lld %s\n", (long long)code, error_message(code));
}

int main(void) {
    /* Registered at run time: found by error_message in the dynamic
     * list. */
    if (add_error_table(&demo_table) != 0) {
        fprintf(stderr, "demo: cannot register the table demo\n");
        return 1;
    }

    printf("table %s\n", error_table_name(DEMO_BASE));
    show(ENOENT);
    show(DEMO_DISK_FULL);
    show(DEMO_NOT_READY);
    show(DEMO_BASE + 7);

    /* A report: the program's name, a code and a detail, one line on
     * stderr. */
    fflush(stdout);
    snag("demo", DEMO_DISK_FULL, "while writing %s", "out.dat");

    remove_error_table(&demo_table);
    return 0;
}

/* SPDX-License-Identifier: MIT */
/* The library used from C as the README and the manual show it. The
 * lines between the snippet markers are their code examples, word for
 * word. */
#include <snag.h>

#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

/* snippet: c-table */
/* The table "copy", written by snag-gen from copy.errors when built. */
#include "copy_errors.h"
/* snippet: end */

/* snippet: static-list */
/* The table "disk", linked into the static list by the program. */
#define DISK_BASE ((error_code)0x7A3B6500)

static const char *const disk_texts[] = {"Sector not found",
                                         "Seek error"};
static const struct error_table disk_table = {disk_texts, DISK_BASE, 2};
static struct et_list disk_node = {NULL, &disk_table};

static const char *in_german(const char *text) {
    return strcmp(text, "Seek error") == 0 ? "Positionierfehler" : text;
}

static void show_static_list(void) {
    translator_proc previous;

    et_list_lock();
    disk_node.next = _et_list;
    _et_list = &disk_node;
    et_list_unlock();

    printf("%s: %s\n", error_table_name(DISK_BASE),
           error_message(DISK_BASE + 1));
    previous = set_snag_gettext(in_german);
    /* "Positionierfehler"; system texts are not translated */
    printf("%s\n", error_message(DISK_BASE + 1));
    printf("%s\n", error_message(ENOENT));
    set_snag_gettext(previous);

    et_list_lock();
    _et_list = disk_node.next;
    et_list_unlock();
}
/* snippet: end */

/* snippet: hook */
/* A reporter of the program's own: counts reports, hands them on. */
static reporter_proc next_reporter;
static int reports;

static void counting_reporter(const char *origin, error_code code,
                              const char *format, va_list args) {
    ++reports;
    next_reporter(origin, code, format, args);
}

static void show_hook(void) {
    next_reporter = set_snag_hook(counting_reporter);
    snag("copy", COPY_NOT_READY, "retrying in %d seconds", 5);
    reset_snag_hook();
    printf("%d report counted\n", reports);
}
/* snippet: end */

/* snippet: owned-list */
/* A list of the caller's own, looked up by whole range: 404 and 405. */
static void show_owned_list(void) {
    static const char *const http_texts[] = {"Not found",
                                             "Method not allowed"};
    struct et_list *list = NULL;
    char text[8];

    initialize_error_table_r(&list, http_texts, 2, 404);
    printf("%s\n", snag_right(list, 405)); /* Method not allowed */
    /* Cut to the buffer: "Not fou" */
    printf("%s\n", snag_right_r(list, 404, text, sizeof text));
    if (snag_right(list, 406) == NULL) {
        printf("406 is not covered\n");
    }
    free_error_table(list);
}
/* snippet: end */

int main(void) {
    /* snippet: c-registration */
    error_code status = add_error_table(&error_table_copy);
    if (status != 0) {
        snag("copy", status, "while registering the table");
        return 1;
    }
    /* "Device not ready", then "Unknown code copy 7" */
    printf("%s\n", error_message(COPY_NOT_READY));
    printf("%s\n", error_message(ERROR_TABLE_BASE_copy + 7));
    /* snippet: end */

    /* snippet: c-report */
    /* On standard error: "copy: Disk full while writing out.dat" */
    snag("copy", COPY_DISK_FULL, "while writing %s", "out.dat");
    /* snippet: end */

    show_hook();
    show_static_list();
    show_owned_list();

    remove_error_table(&error_table_copy);
    return 0;
}

/* SPDX-License-Identifier: MIT */
/* A program built without PIE gets its own copy of the library's exported
 * variables; the library must then use that copy. Links a node into _et_list
 * directly and checks that error_message finds it; stores a reporter into
 * snag_hook directly and checks that snag calls it. */
#include <snag.h>

#include <stdio.h>
#include <string.h>

static const char *const messages[] = {"first", "second"};
/* Any base serves; this is the table "demo". */
static const struct error_table table = {messages, 0x79F9E900, 2};
static struct et_list node = {NULL, &table};

static int reports;
static error_code reported_code;

static void counting_reporter(const char *origin, error_code code, const char *format,
                              va_list args) {
    (void)origin;
    (void)format;
    (void)args;
    ++reports;
    reported_code = code;
}

static int static_list_is_shared(void) {
    int failures = 0;
    _et_list = &node;
    if (strcmp(error_message(table.base + 1), "second") != 0) {
        fprintf(stderr, "error_message did not see the program's _et_list\n");
        ++failures;
    }
    _et_list = NULL;
    return failures;
}

static int hook_is_shared(void) {
    int failures = 0;
    const reporter_proc at_load = snag_hook;
    if (at_load == NULL) {
        fprintf(stderr, "the program's snag_hook is null at load\n");
        ++failures;
    }
    snag_hook = counting_reporter;
    snag("abi", table.base + 1, NULL);
    if (reports != 1 || reported_code != table.base + 1) {
        fprintf(stderr, "snag did not call the reporter stored in the program's snag_hook\n");
        ++failures;
    }
    if (reset_snag_hook() != counting_reporter || snag_hook != at_load) {
        fprintf(stderr, "reset_snag_hook did not act on the program's snag_hook\n");
        ++failures;
    }
    return failures;
}

int main(void) {
    return static_list_is_shared() + hook_is_shared();
}

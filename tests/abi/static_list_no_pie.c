/* A program built without PIE gets its own copy of the library's exported
 * variables; the library must then use that copy. Links a node into _et_list
 * directly and checks that error_message finds it. */
#include <snag.h>

#include <stdio.h>
#include <string.h>

static const char *const messages[] = {"first", "second"};
static const struct error_table table = {messages, 0x79F9E900, 2};
static struct et_list node = {NULL, &table};

int main(void) {
    int failures = 0;
    _et_list = &node;
    if (strcmp(error_message(0x79F9E901), "second") != 0) {
        fprintf(stderr, "error_message did not see the program's _et_list\n");
        ++failures;
    }
    _et_list = NULL;
    return failures;
}

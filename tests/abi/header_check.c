/* SPDX-License-Identifier: MIT */
/* The public header on its own must compile warning-free in every language
 * mode that callers use. Built with SNAG_HEADER_CHECK_NULL, it passes a null
 * table where the header says none is valid, and must draw a warning. */
#include <snag.h>

int snag_header_check(void);
int snag_header_check(void) {
    struct error_table table = {0, 0, 0};
    struct et_list node = {0, 0};
    node.table = &table;
#ifdef SNAG_HEADER_CHECK_NULL
    (void)add_error_table(0);
#endif
    return node.next == 0 && error_message(0)[0] != '\0';
}

/* The public header on its own must compile warning-free in every language
 * mode that callers use. */
#include <snag.h>

int snag_header_check(void);
int snag_header_check(void) {
    struct error_table table = {0, 0, 0};
    struct et_list node = {0, 0};
    node.table = &table;
    return node.next == 0 && error_message(0) != 0;
}

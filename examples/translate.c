/* SPDX-License-Identifier: MIT */
/* The messages of a generated table translated through gettext, as the
 * README shows it: with a catalogue of the text domain "copy" installed
 * under LOCALEDIR, the program prints them in the language of its
 * locale. */
#include "copy_errors.h"

#include <stdio.h>

/* snippet: translator */
#include <libintl.h>
#include <locale.h>

/* dgettext gives the catalogue's header for "": "" stays as it is. */
static const char *translate(const char *text) {
    return text[0] != '\0' ? dgettext("copy", text) : text;
}
/* snippet: end */

int main(void) {
    /* snippet: translator-setup */
    setlocale(LC_ALL, "");
    bindtextdomain("copy", LOCALEDIR);
    set_snag_gettext(translate);
    /* snippet: end */

    if (add_error_table(&error_table_copy) != 0) {
        return 1;
    }
    printf("%s\n", error_message(COPY_DISK_FULL));
    printf("%s\n", error_message(COPY_NOT_READY));
    remove_error_table(&error_table_copy);
    return 0;
}

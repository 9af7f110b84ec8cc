// error_message: system texts, the process lists, and the fallback text;
// also the translator slot that table texts pass through.
#include "tables/codes.h"

#include <cstring>

namespace {

using namespace snag_internal;

constinit translator_proc message_translator = nullptr;

// "Unknown code " + name of four + " " + three digits + terminator fits.
constexpr char fallback_prefix[] = "Unknown code ";
constinit char fallback_buffer[25];
static_assert(sizeof(fallback_buffer) >= sizeof(fallback_prefix) - 1 + max_name_length + 1 + 3 + 1);

const char *fallback_text(error_code table_part, int offset) {
    char *out = fallback_buffer;
    std::memcpy(out, fallback_prefix, sizeof(fallback_prefix) - 1);
    out += sizeof(fallback_prefix) - 1;
    if (table_part != 0) {
        const char *name = error_table_name(table_part);
        const std::size_t length = std::strlen(name);
        std::memcpy(out, name, length);
        out += length;
        *out++ = ' ';
    }
    if (offset > 99) {
        *out++ = static_cast<char>('0' + offset / 100);
    }
    if (offset > 9) {
        *out++ = static_cast<char>('0' + offset / 10 % 10);
    }
    *out++ = static_cast<char>('0' + offset % 10);
    *out = '\0';
    return fallback_buffer;
}

// Only the first table with the code's identity is consulted; when it is too
// short for the offset the list has no text for the code.
const char *text_in(const et_list *list, error_code table_part, int offset) {
    for (; list != nullptr; list = list->next) {
        const error_table &table = *list->table;
        if (has_identity_of(table, table_part)) {
            return offset < table.count ? table.messages[offset] : nullptr;
        }
    }
    return nullptr;
}

} // namespace

const char *error_message(error_code code) {
    const int offset = offset_of(code);
    const error_code table_part = table_part_of(code);
    if (table_part == 0) {
        if (const char *text = std::strerror(offset); text != nullptr) {
            return text;
        }
        return fallback_text(0, offset);
    }

    et_list_lock();
    const char *text = text_in(_et_list, table_part, offset);
    if (text == nullptr) {
        text = text_in(_et_dynamic_list, table_part, offset);
    }
    et_list_unlock();

    if (text == nullptr) {
        return fallback_text(table_part, offset);
    }
    // Read once: another thread may swap the translator meanwhile.
    const translator_proc translate = message_translator;
    return translate != nullptr ? translate(text) : text;
}

translator_proc set_snag_gettext(translator_proc translator) {
    const translator_proc previous = message_translator;
    message_translator = translator;
    return previous;
}

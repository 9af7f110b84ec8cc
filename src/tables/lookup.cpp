// error_message: system texts, the process lists, and the fallback text;
// also the translator slot that table texts pass through.
#include "tables/codes.h"

#include <cstring>

namespace {

using namespace snag_internal;

constinit translator_proc message_translator = nullptr;

// A code read in its two pieces; one value, so the pieces cannot be swapped.
struct code_parts {
    error_code table_part;
    int offset;
};

// "Unknown code " + name of four + " " + three digits + terminator fits.
constexpr char fallback_prefix[] = "Unknown code ";
constexpr std::size_t fallback_buffer_size = 25;
constinit char fallback_buffer[fallback_buffer_size];
static_assert(sizeof(fallback_buffer) >= sizeof(fallback_prefix) - 1 + max_name_length + 1 + 3 + 1);

constexpr int radix = 10;

char digit(int value) {
    return static_cast<char>('0' + value);
}

const char *fallback_text(code_parts code) {
    char *out = fallback_buffer;
    std::memcpy(out, fallback_prefix, sizeof(fallback_prefix) - 1);
    out += sizeof(fallback_prefix) - 1;
    if (code.table_part != 0) {
        const char *name = error_table_name(code.table_part);
        const std::size_t length = std::strlen(name);
        std::memcpy(out, name, length);
        out += length;
        *out++ = ' ';
    }
    if (code.offset >= radix * radix) {
        *out++ = digit(code.offset / (radix * radix));
    }
    if (code.offset >= radix) {
        *out++ = digit(code.offset / radix % radix);
    }
    *out++ = digit(code.offset % radix);
    *out = '\0';
    return fallback_buffer;
}

// Only the first table with the code's identity is consulted; when it is too
// short for the offset the list has no text for the code.
const char *text_in(const et_list *list, code_parts code) {
    for (; list != nullptr; list = list->next) {
        const error_table &table = *list->table;
        if (has_identity_of(table, code.table_part)) {
            return code.offset < table.count ? table.messages[code.offset] : nullptr;
        }
    }
    return nullptr;
}

} // namespace

const char *error_message(error_code code) {
    const code_parts parts{table_part_of(code), offset_of(code)};
    if (parts.table_part == 0) {
        if (const char *text = std::strerror(parts.offset); text != nullptr) {
            return text;
        }
        return fallback_text(parts);
    }

    et_list_lock();
    const char *text = text_in(_et_list, parts);
    if (text == nullptr) {
        text = text_in(_et_dynamic_list, parts);
    }
    et_list_unlock();

    if (text == nullptr) {
        return fallback_text(parts);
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

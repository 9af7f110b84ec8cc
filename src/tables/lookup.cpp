// error_message: system texts, the process lists, and the fallback text;
// also the translator slot that table texts pass through.
#include "process_lists/list_lock.h"
#include "tables/codes.h"

#include <array>
#include <cstring>

namespace {

using namespace snag_internal;

constinit translator_proc message_translator = nullptr;

// A code read in its two pieces; one value, so the pieces cannot be swapped.
struct code_parts {
    error_code table_part;
    int offset;
};

constexpr char fallback_prefix[] = "Unknown code ";
constexpr std::size_t prefix_length = sizeof(fallback_prefix) - 1;

// The decimal text of every offset, zero-padded to four bytes, so that the
// fallback copies it in one move and is terminated by it.
struct decimal_text {
    char bytes[4];
    std::size_t length;
};

constexpr std::array<decimal_text, offset_mask + 1> offset_texts = [] {
    std::array<decimal_text, offset_mask + 1> texts{};
    for (std::size_t offset = 0; offset < texts.size(); ++offset) {
        decimal_text &text = texts[offset];
        constexpr std::size_t radix = 10;
        if (offset >= radix * radix) {
            text.bytes[text.length++] = static_cast<char>('0' + offset / (radix * radix));
        }
        if (offset >= radix) {
            text.bytes[text.length++] = static_cast<char>('0' + offset / radix % radix);
        }
        text.bytes[text.length++] = static_cast<char>('0' + offset % radix);
    }
    return texts;
}();

// "Unknown code " + name of four + " " + three digits padded to four fits.
constexpr std::size_t fallback_buffer_size = 25;
constinit char fallback_buffer[fallback_buffer_size];
static_assert(fallback_buffer_size >=
              prefix_length + max_name_length + 1 + sizeof(decimal_text::bytes));

// The name is written straight into the buffer, so the fallback leaves the
// buffer of error_table_name alone.
const char *fallback_text(code_parts code) {
    char *out = fallback_buffer;
    std::memcpy(out, fallback_prefix, prefix_length);
    out += prefix_length;
    if (code.table_part != 0) {
        out = write_table_name(out, code.table_part);
        *out++ = ' ';
    }
    const decimal_text &digits = offset_texts[static_cast<std::size_t>(code.offset)];
    std::memcpy(out, digits.bytes, sizeof digits.bytes);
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

    const char *text = nullptr;
    {
        const snag_internal::list_reading reading;
        text = text_in(_et_list, parts);
        if (text == nullptr) {
            text = text_in(_et_dynamic_list, parts);
        }
    }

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

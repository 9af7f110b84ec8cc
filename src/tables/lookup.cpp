// SPDX-License-Identifier: MIT
// error_message: system texts, the process lists, and the fallback text;
// also the translator slot that table texts pass through.
#include "codes.h"
#include "process_lists/list_lock.h"
#include "thread_local.h"

#include <atomic>
#include <cstring>

namespace {

using namespace snag_internal;

// Swapped and read by any thread; the release and acquire pair hands a
// translator's own data to the threads that call it.
constinit std::atomic<translator_proc> message_translator{nullptr};

// A code read in its two pieces; one value, so the pieces cannot be swapped.
struct code_parts {
    error_code table_part;
    int offset;
};

constexpr char fallback_prefix[] = "Unknown code ";
constexpr std::size_t prefix_length = sizeof(fallback_prefix) - 1;
constexpr std::size_t max_offset_digits = 3;
static_assert(offset_of(-1) <= 999, "an offset has at most max_offset_digits digits");

// "Unknown code " + name + " " + offset + terminator.
constexpr std::size_t fallback_buffer_size =
    prefix_length + max_name_length + 1 + max_offset_digits + 1;
constinit SNAG_THREAD_LOCAL char fallback_buffer[fallback_buffer_size];

// The offset in decimal, without leading zeros.
char *write_offset(char *out, int offset) {
    if (offset >= 100) {
        *out++ = static_cast<char>('0' + offset / 100);
    }
    if (offset >= 10) {
        *out++ = static_cast<char>('0' + offset / 10 % 10);
    }
    *out++ = static_cast<char>('0' + offset % 10);
    return out;
}

// Only codes outside 0..255 get here, so there is always a table part to
// name, though its name may be empty. The name is written straight into the
// buffer, so the fallback leaves the buffer of error_table_name alone.
const char *fallback_text(code_parts code) {
    char *out = fallback_buffer;
    std::memcpy(out, fallback_prefix, prefix_length);
    out = write_table_name(out + prefix_length, code.table_part);
    *out++ = ' ';
    *write_offset(out, code.offset) = '\0';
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

// A translator that finds no text of its own leaves the table's text.
const char *translated(const char *text) {
    const translator_proc translate = message_translator.load(std::memory_order_acquire);
    if (translate == nullptr) {
        return text;
    }
    const char *translation = translate(text);
    return translation != nullptr ? translation : text;
}

} // namespace

const char *error_message(error_code code) {
    const code_parts parts{table_part_of(code), offset_of(code)};
    // The C library has a text for every number, known or not.
    if (parts.table_part == 0) {
        return std::strerror(parts.offset);
    }

    const char *text = nullptr;
    {
        const snag_internal::list_reading reading;
        text = text_in(_et_list, parts);
        if (text == nullptr) {
            text = text_in(_et_dynamic_list, parts);
        }
    }

    return text != nullptr ? translated(text) : fallback_text(parts);
}

translator_proc set_snag_gettext(translator_proc translator) {
    return message_translator.exchange(translator, std::memory_order_acq_rel);
}

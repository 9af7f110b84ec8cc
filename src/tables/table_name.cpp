// error_table_name and the one buffer that holds its result.
#include "tables/codes.h"

#include <cstdint>

namespace {
constinit char table_name_buffer[snag_internal::max_name_length + 1];
}

const char *error_table_name(error_code value) {
    using namespace snag_internal;
    const std::uint32_t fields = static_cast<std::uint32_t>(value) >> offset_bits;
    char *out = table_name_buffer;
    for (int shift = (name_fields - 1) * name_field_bits; shift >= 0; shift -= name_field_bits) {
        const std::uint32_t position = (fields >> shift) & ((1U << name_field_bits) - 1);
        if (position != 0) {
            *out++ = name_alphabet[position - 1];
        }
    }
    *out = '\0';
    return table_name_buffer;
}

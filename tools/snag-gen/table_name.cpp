// Uses the library's own alphabet and field widths, so that a generated base
// always shows the name it was made from.
#include "table_name.h"

#include "tables/codes.h"

#include <string_view>

namespace snag_gen {

const std::size_t max_table_name_length = snag_internal::max_name_length;

int name_position(char c) {
    const std::string_view alphabet = snag_internal::name_alphabet;
    const std::size_t index = alphabet.find(c);
    return index == std::string_view::npos ? 0 : static_cast<int>(index) + 1;
}

error_code base_of_name(std::string_view name) {
    error_code fields = 0;
    for (const char c : name) {
        fields = (fields << snag_internal::name_field_bits) | name_position(c);
    }
    return fields << snag_internal::offset_bits;
}

} // namespace snag_gen

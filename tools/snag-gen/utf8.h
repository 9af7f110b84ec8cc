// UTF-8 as message texts and translation templates need it.
#pragma once

#include <string_view>

namespace snag_gen {

// Well-formed UTF-8: no stray continuation bytes, no overlong forms, no
// surrogates, nothing above U+10FFFF.
bool is_valid_utf8(std::string_view bytes);

} // namespace snag_gen

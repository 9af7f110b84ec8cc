// SPDX-License-Identifier: MIT
// A shared object built with hidden visibility that uses snag.hpp; built
// twice, as category_object_a and category_object_b, each defining the one
// function named after it.
#include "category_object.h"

#include <snag.hpp>

#define SNAG_TEST_JOIN(a, b) a##b
#define SNAG_TEST_NAME(a, b) SNAG_TEST_JOIN(a, b)

std::error_code SNAG_TEST_NAME(code_made_in_, SNAG_TEST_OBJECT)(error_code code) {
    return libsnag::make_error_code(code);
}

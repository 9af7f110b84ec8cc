// SPDX-License-Identifier: MIT
// Two shared objects built with -fvisibility=hidden and the program share
// one error category: std::error_code compares categories by address.
#include "category_object.h"
#include "codes.h"

#include <snag.hpp>

#include <gtest/gtest.h>
#include <system_error>

namespace {

constexpr error_code demo_code = snag_internal::base_of_name("demo") + 1;

TEST(OneCategory, SharedObjectsWithHiddenVisibilityAndTheProgramAgree) {
    const std::error_code here = libsnag::make_error_code(demo_code);
    const std::error_code in_a = code_made_in_a(demo_code);
    const std::error_code in_b = code_made_in_b(demo_code);
    EXPECT_EQ(&in_a.category(), &libsnag::category());
    EXPECT_EQ(&in_b.category(), &libsnag::category());
    EXPECT_EQ(in_a, here);
    EXPECT_EQ(in_b, here);
    EXPECT_EQ(in_a, in_b);
    // Their conditions too, which go through the same category.
    EXPECT_EQ(in_a.default_error_condition(), here.default_error_condition());
}

} // namespace

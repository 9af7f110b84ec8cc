// SPDX-License-Identifier: MIT
// What the two shared objects of category_object.cpp export: a code made
// into a std::error_code inside each of them.
#pragma once

#include <snag.h>

#include <system_error>

#define SNAG_TEST_EXPORTED __attribute__((visibility("default")))

SNAG_TEST_EXPORTED std::error_code code_made_in_a(error_code code);
SNAG_TEST_EXPORTED std::error_code code_made_in_b(error_code code);

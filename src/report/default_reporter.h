// SPDX-License-Identifier: MIT
// The reporter that snag_hook holds unless a program installs its own.
#pragma once

#include <snag.h>

namespace snag_internal {

// Writes "origin: message detail" and the line end on stderr.
void default_reporter(const char *origin, error_code code, const char *format, va_list args)
    SNAG_PRINTF_LIKE(3, 0);

} // namespace snag_internal

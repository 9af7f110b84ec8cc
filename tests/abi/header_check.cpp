// SPDX-License-Identifier: MIT
// The same check, compiled as C++.
#include "header_check.c"

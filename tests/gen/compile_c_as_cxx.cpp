// SPDX-License-Identifier: MIT
// The generated C source, compiled as C++.
#include "disk_errors.c"

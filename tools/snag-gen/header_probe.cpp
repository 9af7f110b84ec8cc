// SPDX-License-Identifier: MIT
// The headers that a C++ program includes before the generated ones, and
// those that the generated C++ header includes itself.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <string_view>
#include <system_error>

#include <snag.hpp>

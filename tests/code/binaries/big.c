/* SPDX-License-Identifier: MIT */
/* A shared library of 20 MiB, more than a description may have, whose
 * record lies after its bulk. */
#include "plugin_errors.c"

__attribute__((used)) static const char bulk[20 << 20] = {1};

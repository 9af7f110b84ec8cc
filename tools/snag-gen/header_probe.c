/* SPDX-License-Identifier: MIT */
/* The headers that a C program includes before the generated ones. */
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <snag.h>

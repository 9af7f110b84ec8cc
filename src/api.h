// SPDX-License-Identifier: MIT
// The public interface as the library itself sees it: every name declared in
// snag.h gets default visibility here, so that the version script can export
// it; everything else in the library stays hidden. The build puts this file
// before every source of the library (-include), so snag.h is always first
// read here, whichever header includes it first.
#pragma once

#pragma GCC visibility push(default)
#include <snag.h>
#pragma GCC visibility pop

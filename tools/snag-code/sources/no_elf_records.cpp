// SPDX-License-Identifier: MIT
// For builds without libelf (a cross build whose sysroot lacks it): every
// binary is refused with the reason.
#include "elf_records.h"

namespace snag_tools {

const bool reads_binaries = false;

std::uint64_t read_records(int, const std::string &name, const record_sink &,
                           const record_bounds &) {
    throw binary_error(name + ": this snag-code was built without libelf, so it reads no binaries");
}

} // namespace snag_tools

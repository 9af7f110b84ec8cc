// SPDX-License-Identifier: MIT
// For builds without libelf (a cross build whose sysroot lacks it): every
// binary is refused with the reason.
#include "elf_records.h"

namespace snag_tools {

const bool reads_binaries = false;

namespace {

[[noreturn]] void refuse(const std::string &name) {
    throw binary_error(name + ": this snag-code was built without libelf, so it reads no binaries");
}

} // namespace

std::vector<std::string> description_records(int, const std::string &name) {
    refuse(name);
}

std::vector<std::string> description_records_in_image(std::string, const std::string &name) {
    refuse(name);
}

} // namespace snag_tools

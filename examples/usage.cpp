// SPDX-License-Identifier: MIT
// The library used from C++ as the README and the manual show it: codes
// as std::error_code and a registration that removes its table when it
// goes. The lines between the snippet markers are their code examples,
// word for word.
#include <snag.hpp>

#include <cerrno>
#include <cstdio>
#include <system_error>

// snippet: cxx-table
namespace {

constexpr error_code copy_base = 0x769AB300; // the table "copy"
constexpr error_code copy_disk_full = copy_base + 0;

const char *const copy_messages[] = {"Disk full", "Device not ready"};
constexpr error_table copy_table = {copy_messages, copy_base, 2};

} // namespace
// snippet: end

int main() {
    // snippet: cxx-error-code
    // Registered until the scope ends; a failure shows in error().
    libsnag::table_registration registration(copy_table);
    if (registration.error()) {
        std::fprintf(stderr, "copy: %s\n",
                     registration.error().message().c_str());
        return 1;
    }

    std::error_code full = libsnag::make_error_code(copy_disk_full);
    // "snag: Disk full"
    std::printf("%s: %s\n", full.category().name(),
                full.message().c_str());

    // System error numbers compare equal to their std::errc.
    std::error_code missing = libsnag::make_error_code(ENOENT);
    if (missing == std::errc::no_such_file_or_directory) {
        // "No such file or directory"
        std::printf("%s\n", missing.message().c_str());
    }
    // snippet: end
    return 0;
}

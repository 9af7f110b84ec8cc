// SPDX-License-Identifier: MIT
// A C++ program with a generated table, in a project that enables C++
// alone: the table's source is compiled as C++.
#include <cstdio>
#include <system_error>

#include "copy_errors.hpp"

int main() {
    if (add_error_table(&error_table_copy) != 0) {
        return 1;
    }
    const std::error_code ready = copy_errc::not_ready;
    std::printf("%s\n%s\n", ready.message().c_str(), copy_error_name(COPY_DISK_FULL));
    std::printf("%.*s\n", static_cast<int>(name(copy_errc::not_ready).size()),
                name(copy_errc::not_ready).data());
    return remove_error_table(&error_table_copy) != 0;
}

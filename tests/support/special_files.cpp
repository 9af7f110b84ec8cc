// SPDX-License-Identifier: MIT
#include "special_files.h"

#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace snag_test {

// Creates a Unix socket file by binding a stream socket and closing it; the name stays in the file
// system after the close. A path that fills sun_path is refused, leaving room for the final null.
bool make_socket(const std::filesystem::path &path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string name = path.string();
    if (name.size() >= sizeof address.sun_path) {
        return false;
    }
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) {
        return false;
    }
    name.copy(address.sun_path, name.size());
    const bool bound = bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    close(fd);
    return bound;
}

} // namespace snag_test

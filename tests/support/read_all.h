// SPDX-License-Identifier: MIT
// Reading a descriptor out, for tests and fuzz targets alike (it needs no
// GoogleTest, so the fuzz targets link it too).
#pragma once

#include <cstddef>
#include <string>

namespace snag_test {

// Everything fd gives until read stops giving: its end (EOF, or EIO on a
// terminal's controller once the other side is closed), or, for a descriptor
// in O_NONBLOCK mode, the moment nothing more is there (EAGAIN). So one call
// reads a pipe to its end once its writers are gone, or empties a
// non-blocking pipe that a writer still holds.
std::string read_all(int fd);

// As read_all, but returns once it holds at least `length` bytes (it may
// hold more), and gives up when fd has nothing for `patience` milliseconds
// (a negative patience waits without end).
std::string read_at_least(int fd, std::size_t length, int patience);

} // namespace snag_test

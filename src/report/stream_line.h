// SPDX-License-Identifier: MIT
// One line for a stdio stream, handed to the stream's file in one write(2).
//
// Lines that several threads or processes write piece by piece interleave,
// so stream_line collects the line and sends it whole when it goes out of
// scope. It collects in a buffer on the caller's stack; a line too long for
// it moves to memory from malloc that is made big enough, and a formatted
// piece that did not fit is formatted once more there. Only when that memory
// cannot be had does the line go out in pieces, in order, with the stream's
// lock held from the first piece to the end so that other threads' lines
// cannot land inside it.
//
// The line is written to the stream's descriptor after flushing the stream
// under its lock: whatever the program's buffering of the stream, what it
// wrote before comes first and the line is one write. A stream without a
// descriptor gets the line through stdio. Output errors are left to the
// stream, and the destructor releases everything it took.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace snag_internal {

class stream_line {
  public:
    explicit stream_line(std::FILE *stream) : stream_(stream) {}
    stream_line(const stream_line &) = delete;
    stream_line &operator=(const stream_line &) = delete;
    // Sends the line, or what is left of it, flushes the stream and releases
    // its lock and the memory.
    ~stream_line();

    void append(const char *text, std::size_t length);
    void append(const char *text) { append(text, std::strlen(text)); }
    void append(char character) { append(&character, 1); }
    // format expanded with args, exactly as vfprintf would write it.
    void append_formatted(const char *format, va_list args) __attribute__((format(printf, 2, 0)));

  private:
    static constexpr std::size_t stack_capacity = 4096;

    // Makes room for `more` bytes; false when the memory cannot be had.
    bool reserve(std::size_t more);
    // Switches to writing in pieces: locks the stream, writes what is
    // collected.
    void spill();
    void send_whole();

    std::FILE *stream_;
    char *text_ = stack_;
    std::size_t capacity_ = stack_capacity;
    std::size_t used_ = 0;
    bool in_pieces_ = false;
    char stack_[stack_capacity]; // left uninitialised: only text_[0, used_) is read
};

} // namespace snag_internal

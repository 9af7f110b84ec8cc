// One line for a stdio stream, handed to it in one call.
//
// The stream may be unbuffered (stderr is), so every call on it is a write(2)
// of its own, and lines that several threads or processes write piece by piece
// interleave. StreamLine collects the line in a buffer on the caller's stack
// instead and writes it in one call when it ends. A line too long for the
// buffer goes out in pieces, in order, with the stream's lock held from the
// first piece to the end so that other threads' lines cannot land inside it.
// Nothing is allocated; output errors are left to the stream.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace snag_internal {

class StreamLine {
  public:
    explicit StreamLine(std::FILE *stream) : stream_(stream) {}
    StreamLine(const StreamLine &) = delete;
    StreamLine &operator=(const StreamLine &) = delete;

    void append(const char *text, std::size_t length);
    void append(const char *text) { append(text, std::strlen(text)); }
    void append(char character) { append(&character, 1); }
    // format expanded with args, exactly as vfprintf would write it.
    void append_formatted(const char *format, va_list args) __attribute__((format(printf, 2, 0)));
    // Writes what is left, releases the stream and flushes it.
    void end();

  private:
    static constexpr std::size_t capacity = 4096;

    void write_buffer();
    // Switches to writing in pieces: locks the stream, writes what is buffered.
    void spill();

    std::FILE *stream_;
    std::size_t used_ = 0;
    bool locked_ = false;
    char buffer_[capacity]; // left uninitialised: only buffer_[0, used_) is read
};

} // namespace snag_internal

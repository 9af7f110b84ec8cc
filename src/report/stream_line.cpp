// SPDX-License-Identifier: MIT
#include "report/stream_line.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

// Output errors are the stream's business: results are deliberately dropped.

namespace snag_internal {

namespace {

// Room left after a move to the heap, so that the short pieces still to come
// (separators, the line end) do not need a second move.
constexpr std::size_t heap_slack = 256;

// All of text to the file; a write cut short by a signal goes on where it
// stopped.
void write_fully(int file, const char *text, std::size_t length) {
    while (length > 0) {
        const ssize_t written = write(file, text, length);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        text += written;
        length -= static_cast<std::size_t>(written);
    }
}

} // namespace

stream_line::~stream_line() {
    if (in_pieces_) {
        static_cast<void>(std::fflush(stream_));
        funlockfile(stream_);
    } else {
        send_whole();
    }
    if (text_ != stack_) {
        std::free(text_);
    }
}

void stream_line::send_whole() {
    flockfile(stream_);
    static_cast<void>(std::fflush(stream_));
    if (const int file = fileno(stream_); file >= 0) {
        write_fully(file, text_, used_);
    } else {
        static_cast<void>(std::fwrite(text_, 1, used_, stream_));
        static_cast<void>(std::fflush(stream_));
    }
    funlockfile(stream_);
}

bool stream_line::reserve(std::size_t more) {
    if (more <= capacity_ - used_) {
        return true;
    }
    if (more > SIZE_MAX - used_ - heap_slack) {
        return false;
    }
    const std::size_t capacity = used_ + more + heap_slack;
    auto *text = static_cast<char *>(std::malloc(capacity));
    if (text == nullptr) {
        return false;
    }
    std::memcpy(text, text_, used_);
    if (text_ != stack_) {
        std::free(text_);
    }
    text_ = text;
    capacity_ = capacity;
    return true;
}

void stream_line::spill() {
    flockfile(stream_);
    in_pieces_ = true;
    static_cast<void>(std::fwrite(text_, 1, used_, stream_));
    used_ = 0;
}

void stream_line::append(const char *text, std::size_t length) {
    if (!in_pieces_ && !reserve(length)) {
        spill();
    }
    if (in_pieces_) {
        static_cast<void>(std::fwrite(text, 1, length, stream_));
        return;
    }
    std::memcpy(text_ + used_, text, length);
    used_ += length;
}

void stream_line::append_formatted(const char *format, va_list args) {
    if (!in_pieces_) {
        va_list attempt;
        va_copy(attempt, args);
        const int length = std::vsnprintf(text_ + used_, capacity_ - used_, format, attempt);
        va_end(attempt);
        if (length >= 0) {
            const auto needed = static_cast<std::size_t>(length);
            if (needed < capacity_ - used_) {
                used_ += needed;
                return;
            }
            // One byte more for the terminator vsnprintf writes.
            if (reserve(needed + 1)) {
                static_cast<void>(std::vsnprintf(text_ + used_, needed + 1, format, args));
                used_ += needed;
                return;
            }
        }
        // No memory, or refused by the formatter: let the stream format it
        // itself, so that its bytes are still exactly vfprintf's.
        spill();
    }
    static_cast<void>(std::vfprintf(stream_, format, args));
}

} // namespace snag_internal

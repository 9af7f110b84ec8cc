#include "report/stream_line.h"

// Output errors are the stream's business: results are deliberately dropped.

namespace snag_internal {

void StreamLine::write_buffer() {
    if (used_ > 0) {
        static_cast<void>(std::fwrite(buffer_, 1, used_, stream_));
        used_ = 0;
    }
}

void StreamLine::spill() {
    if (!locked_) {
        flockfile(stream_);
        locked_ = true;
    }
    write_buffer();
}

void StreamLine::append(const char *text, std::size_t length) {
    if (length > capacity - used_) {
        spill();
        if (length > capacity) {
            static_cast<void>(std::fwrite(text, 1, length, stream_));
            return;
        }
    }
    std::memcpy(buffer_ + used_, text, length);
    used_ += length;
}

void StreamLine::append_formatted(const char *format, va_list args) {
    const std::size_t room = capacity - used_;
    va_list attempt;
    va_copy(attempt, args);
    const int length = std::vsnprintf(buffer_ + used_, room, format, attempt);
    va_end(attempt);
    if (length >= 0 && static_cast<std::size_t>(length) < room) {
        used_ += static_cast<std::size_t>(length);
        return;
    }
    // Too long for what is left, or refused by the formatter: let the stream
    // format it itself, so that its bytes are still exactly vfprintf's.
    spill();
    static_cast<void>(std::vfprintf(stream_, format, args));
}

void StreamLine::end() {
    write_buffer();
    if (locked_) {
        funlockfile(stream_);
        locked_ = false;
    }
    static_cast<void>(std::fflush(stream_));
}

} // namespace snag_internal

// SPDX-License-Identifier: MIT
// The child writes frames to a pipe: a kind byte, a 32-bit length, the
// bytes. The parent waits for each with a bound; the child writes one after
// any read from the file that answered, at most four times a second,
// besides the records and the last frame, which says how reading ended.
#include "records_in_child.h"

#include "read_file.h"
#include "shown.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <new>
#include <optional>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace snag_tools {

namespace {

enum frame_kind : char {
    frame_answered = 'a',
    frame_record = 'r',
    // The last frame; outcomes that carry a message.
    frame_done = 'd',
    frame_passed = 'p',
    frame_not_elf = 'n',
    frame_too_large = 'b',
    frame_failed = 'f',
};

constexpr std::size_t frame_header = 5;

double seconds_now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The child's side: every frame written whole, or the child ends.
class frame_writer {
  public:
    explicit frame_writer(int fd) : fd_(fd) {}

    void write(frame_kind kind, std::string_view bytes = {}) const {
        char header[frame_header] = {kind};
        const auto length = static_cast<std::uint32_t>(bytes.size());
        std::memcpy(header + 1, &length, sizeof length);
        write_all({header, sizeof header});
        write_all(bytes);
    }

    void answered() {
        const double now = seconds_now();
        if (now - last_answer_ >= 0.25) {
            last_answer_ = now;
            write(frame_answered);
        }
    }

  private:
    void write_all(std::string_view bytes) const {
        while (!bytes.empty()) {
            const ssize_t done = ::write(fd_, bytes.data(), bytes.size());
            if (done < 0 && errno == EINTR) {
                continue;
            }
            if (done <= 0) {
                _exit(1); // the parent gave up on this file
            }
            bytes.remove_prefix(static_cast<std::size_t>(done));
        }
    }

    int fd_;
    double last_answer_ = 0;
};

void read_as_child(int out, const file_opener &open, const std::string &name,
                   const record_bounds &bounds) {
    frame_writer writer(out);
    try {
        const int fd = open();
        if (fd < 0) {
            writer.write(frame_passed);
            return;
        }
        writer.answered();
        const record_sink sink{[&](std::string_view record) { writer.write(frame_record, record); },
                               [&] { writer.answered(); }};
        const std::uint64_t bytes = read_records(fd, name, sink, bounds);
        writer.write(frame_done, {reinterpret_cast<const char *>(&bytes), sizeof bytes});
    } catch (const not_elf_error &error) {
        writer.write(frame_not_elf, error.what());
    } catch (const records_too_large &error) {
        writer.write(frame_too_large, error.what());
    } catch (const binary_error &error) {
        writer.write(frame_failed, error.what());
    } catch (const read_error &error) {
        writer.write(frame_failed, error.what());
    } catch (const std::bad_alloc &) {
        writer.write(frame_failed, shown(name) + ": out of memory");
    } catch (const std::exception &error) {
        writer.write(frame_failed, shown(name) + ": " + error.what());
    }
}

// The parent's side: the child, killed and reaped however reading ends.
class child_reader {
  public:
    child_reader(pid_t pid, int in) : pid_(pid), in_(in) {}
    ~child_reader() {
        close(in_);
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            ended_within_a_second();
        }
    }
    child_reader(const child_reader &) = delete;
    child_reader &operator=(const child_reader &) = delete;

    // More bytes from the child into buffer_; false when the wait ran out.
    // Sets ended_ at the pipe's end. A child that sends nothing for
    // read_wait_seconds is waited for still while it runs: on a busy
    // machine, or under a sanitizer, a reader that works can be that slow,
    // while one stuck in a read that never returns gets no processor time.
    bool read_more() {
        int wait_ms = read_wait_seconds * 1000;
        std::optional<unsigned long long> ran_before;
        while (!ready_within(wait_ms)) {
            const std::optional<unsigned long long> ran = processor_ticks();
            if (!ran || (ran_before && *ran == *ran_before)) {
                return false;
            }
            ran_before = ran;
            wait_ms = still_running_check_ms;
        }
        char chunk[65536];
        ssize_t got = 0;
        while ((got = read(in_, chunk, sizeof chunk)) < 0 && errno == EINTR) {
        }
        if (got <= 0) {
            ended_ = true;
        } else {
            buffer_.append(chunk, static_cast<std::size_t>(got));
        }
        return true;
    }

    // How the child ended, once the pipe has: a text for a message.
    std::string end_of_child() {
        const std::optional<int> ended = ended_within_a_second();
        if (!ended) {
            return "its reader did not end";
        }
        const int status = *ended;
        if (WIFSIGNALED(status)) {
            return std::string("its reader was ended by signal ") + strsignal(WTERMSIG(status));
        }
        return "its reader ended with status " + std::to_string(WEXITSTATUS(status));
    }

    std::string buffer_;
    bool ended_ = false;

  private:
    // How long a child that sends nothing must also not run to be given up.
    static constexpr int still_running_check_ms = 2000;

    bool ready_within(int wait_ms) const {
        pollfd wait{in_, POLLIN, 0};
        int ready = 0;
        while ((ready = poll(&wait, 1, wait_ms)) < 0 && errno == EINTR) {
        }
        return ready != 0;
    }

    // The processor time that the child has used, in clock ticks, from
    // /proc/PID/stat (user and system time, the 14th and 15th fields, after
    // the command name in parentheses); empty when it cannot be read.
    std::optional<unsigned long long> processor_ticks() const {
        char path[64];
        std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid_));
        const int fd = open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            return std::nullopt;
        }
        char text[1024];
        const ssize_t got = read(fd, text, sizeof text - 1);
        close(fd);
        if (got <= 0) {
            return std::nullopt;
        }
        text[got] = '\0';
        const char *after_name = std::strrchr(text, ')');
        unsigned long long user = 0;
        unsigned long long system = 0;
        if (after_name == nullptr ||
            std::sscanf(after_name + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu",
                        &user, &system) != 2) {
            return std::nullopt;
        }
        return user + system;
    }

    // The child's status once it has ended, waiting about a second at most:
    // one that does not end by then (stuck in a read, or in closing its
    // file, where even SIGKILL waits) is left behind, and this is empty.
    std::optional<int> ended_within_a_second() {
        for (int wait_ms = 1; wait_ms < 1024; wait_ms *= 2) {
            int status = 0;
            const pid_t done = waitpid(pid_, &status, WNOHANG);
            if (done == pid_) {
                pid_ = -1;
                return status;
            }
            if (done < 0 && errno != EINTR) {
                pid_ = -1;
                return std::nullopt;
            }
            poll(nullptr, 0, wait_ms);
        }
        return std::nullopt;
    }

    pid_t pid_;
    int in_;
};

} // namespace

file_reading read_in_child(const file_opener &open, const std::string &name,
                           const record_bounds &bounds,
                           const std::function<void(std::string_view)> &record) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        return {read_outcome::failed, shown(name) + ": " + std::strerror(errno)};
    }
    const pid_t pid = fork();
    if (pid < 0) {
        const int error = errno;
        close(ends[0]);
        close(ends[1]);
        return {read_outcome::failed, shown(name) + ": " + std::strerror(error)};
    }
    if (pid == 0) {
        // A child stuck in a read must not keep the standard streams open
        // for whatever waits for their end.
        for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
            close(stream);
        }
        close(ends[0]);
        signal(SIGPIPE, SIG_DFL);
        read_as_child(ends[1], open, name, bounds);
        _exit(0);
    }
    close(ends[1]);
    child_reader child(pid, ends[0]);
    std::size_t start = 0;
    for (;;) {
        if (child.buffer_.size() - start >= frame_header) {
            std::uint32_t length = 0;
            std::memcpy(&length, child.buffer_.data() + start + 1, sizeof length);
            if (child.buffer_.size() - start - frame_header >= length) {
                const char kind = child.buffer_[start];
                const std::string_view bytes(child.buffer_.data() + start + frame_header, length);
                start += frame_header + length;
                switch (kind) {
                case frame_answered:
                    break;
                case frame_record:
                    record(bytes);
                    break;
                case frame_done: {
                    std::uint64_t read = 0;
                    std::memcpy(&read, bytes.data(), std::min(bytes.size(), sizeof read));
                    return {read_outcome::read, {}, read};
                }
                case frame_passed:
                    return {read_outcome::passed, {}};
                case frame_not_elf:
                    return {read_outcome::not_elf, std::string(bytes)};
                case frame_too_large:
                    return {read_outcome::too_large, std::string(bytes)};
                default:
                    return {read_outcome::failed, std::string(bytes)};
                }
                continue;
            }
        }
        if (child.ended_) {
            return {read_outcome::failed, shown(name) + ": " + child.end_of_child()};
        }
        // What was handed on goes, so that the buffer holds one frame at most.
        child.buffer_.erase(0, start);
        start = 0;
        if (!child.read_more()) {
            return {read_outcome::failed, shown(name) + ": given up: it did not answer for " +
                                              std::to_string(read_wait_seconds) + " seconds"};
        }
    }
}

} // namespace snag_tools

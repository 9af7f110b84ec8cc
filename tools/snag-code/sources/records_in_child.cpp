// SPDX-License-Identifier: MIT
// Each reader and the parent share a socket pair. The parent sends a file
// to read: its index and the bound on its records' bytes. The reader answers
// in frames (a kind byte, a 32-bit length, the bytes): each record as it
// comes, then one frame that says how the file ended; then it waits for the
// next file, and ends when the parent closes the socket.
//
// Waiting is measured, not timed: whenever the parent's wait for answers
// runs a tick without an answer from a reader that has a file, it looks at
// that reader's state in /proc/PID/stat, and a reader asleep in the kernel
// (S or D: in an opening or a read of its file) has waited that tick for
// its file. One running or ready to run (R), however long the machine
// keeps it from running, or stopped (T), has not. Only a tick without
// answers counts: a reader blocked on a full socket waits for the parent,
// not for its file, and its answers end the tick at once.
#include "records_in_child.h"

#include "read_file.h"
#include "shown.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <new>
#include <optional>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#ifdef SNAG_COVERAGE
extern "C" void __gcov_dump(void);
#endif

namespace snag_tools {

namespace {

enum frame_kind : char {
    frame_record = 'r',
    // The last frame of a file; outcomes that carry a message.
    frame_done = 'd',
    frame_passed = 'p',
    frame_not_elf = 'n',
    frame_too_large = 'b',
    frame_failed = 'f',
};

constexpr std::size_t frame_header = 5;
// A file to read: its index (32 bits) and the bound on its records (64).
constexpr std::size_t command_size = 12;
// How often a reader whose file does not answer is looked at.
constexpr int tick_ms = 100;

// _exit skips the coverage counters that exit would write.
[[noreturn]] void end_reader(int status) {
#ifdef SNAG_COVERAGE
    __gcov_dump();
#endif
    _exit(status);
}

// The reader's side: every frame written whole, or the reader ends.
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

  private:
    void write_all(std::string_view bytes) const {
        while (!bytes.empty()) {
            const ssize_t done = ::write(fd_, bytes.data(), bytes.size());
            if (done < 0 && errno == EINTR) {
                continue;
            }
            if (done <= 0) {
                end_reader(1); // the parent gave up on this reader
            }
            bytes.remove_prefix(static_cast<std::size_t>(done));
        }
    }

    int fd_;
};

void read_one(const frame_writer &writer, const files_to_read &files, std::size_t file,
              const record_bounds &bounds) {
    const std::string &name = files.names[file];
    try {
        const int fd = files.open(file);
        if (fd < 0) {
            writer.write(frame_passed);
            return;
        }
        struct closer {
            int fd;
            ~closer() { close(fd); }
        } const opened{fd};
        const record_sink sink{
            [&](std::string_view record) { writer.write(frame_record, record); }};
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

// The reader's life after fork: file after file, as the parent hands them.
[[noreturn]] void serve(int socket, const files_to_read &files) {
    // The reader keeps its socket alone, as descriptor 0: the other readers'
    // sockets must end when the parent closes them, and a reader stuck in a
    // read must not keep the standard streams open for whatever waits for
    // their end.
    if (dup2(socket, STDIN_FILENO) < 0) {
        end_reader(1);
    }
    if (close_range(1, ~0U, 0) != 0) {
        rlimit open_files{};
        getrlimit(RLIMIT_NOFILE, &open_files);
        const auto last = static_cast<int>(std::min<rlim_t>(open_files.rlim_cur, 65536));
        for (int fd = 1; fd < last; ++fd) {
            close(fd);
        }
    }
    signal(SIGPIPE, SIG_DFL);
    const frame_writer writer(STDIN_FILENO);
    for (;;) {
        char command[command_size];
        for (std::size_t got = 0; got < sizeof command;) {
            const ssize_t done = read(STDIN_FILENO, command + got, sizeof command - got);
            if (done < 0 && errno == EINTR) {
                continue;
            }
            if (done <= 0) {
                end_reader(0); // no more files
            }
            got += static_cast<std::size_t>(done);
        }
        std::uint32_t file = 0;
        std::uint64_t max_bytes = 0;
        std::memcpy(&file, command, sizeof file);
        std::memcpy(&max_bytes, command + sizeof file, sizeof max_bytes);
        if (file >= files.names.size()) {
            end_reader(1);
        }
        read_one(writer, files, file, {max_bytes, files.file_bounds.max_sections});
    }
}

double seconds_now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Whether the process is asleep in the kernel: its state, after the
// command name in parentheses in /proc/PID/stat, is S or D. One that cannot
// be looked at counts as asleep.
bool is_asleep(pid_t pid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return true;
    }
    char text[1024];
    const ssize_t got = read(fd, text, sizeof text - 1);
    close(fd);
    if (got <= 0) {
        return true;
    }
    text[got] = '\0';
    const char *after_name = std::strrchr(text, ')');
    return after_name == nullptr || after_name[1] != ' ' || after_name[2] == 'S' ||
           after_name[2] == 'D';
}

// The status of the first of pids to end, waiting until deadline at most;
// each that ends is taken out of pids.
std::optional<std::pair<pid_t, int>> reap_one(std::vector<pid_t> &pids, double deadline) {
    for (int wait_ms = 1; !pids.empty(); wait_ms = std::min(wait_ms * 2, 64)) {
        for (auto pid = pids.begin(); pid != pids.end(); ++pid) {
            int status = 0;
            const pid_t done = waitpid(*pid, &status, WNOHANG);
            if (done == *pid || (done < 0 && errno == ECHILD)) {
                const pid_t ended = *pid;
                pids.erase(pid);
                return std::pair{ended, status};
            }
        }
        if (seconds_now() >= deadline) {
            break;
        }
        poll(nullptr, 0, wait_ms);
    }
    return std::nullopt;
}

class readers {
  public:
    readers(const files_to_read &files,
            const std::function<void(std::size_t, std::string_view)> &record)
        : files_(files), record_(record), results_(files.names.size()) {}

    // Kills what still reads, ends the others, and reaps them all within a
    // second: a reader stuck where even SIGKILL waits is left behind.
    ~readers() {
        for (reader &each : running_) {
            close(each.socket);
            if (each.file) {
                kill(each.pid, SIGKILL);
            }
            ending_.push_back(each.pid);
        }
        const double deadline = seconds_now() + 1;
        while (reap_one(ending_, deadline)) {
        }
    }
    readers(const readers &) = delete;
    readers &operator=(const readers &) = delete;

    std::vector<file_reading> read_all() {
        for (;;) {
            hand_out();
            if (std::none_of(running_.begin(), running_.end(),
                             [](const reader &each) { return each.file.has_value(); })) {
                break;
            }
            take_answers();
            if (all_waited_ >= all_files_wait_seconds) {
                // The files being read stay out of time, as do those not begun.
                for (std::size_t at = running_.size(); at-- > 0;) {
                    if (running_[at].file) {
                        leave(at);
                    }
                }
                break;
            }
            // Those killed before, now that they may have ended.
            reap_one(ending_, 0);
        }
        return std::move(results_);
    }

  private:
    struct reader {
        pid_t pid = -1;
        int socket = -1;
        std::string buffer; // frames not yet handled whole
        std::optional<std::size_t> file;
        std::uint64_t max_bytes = 0; // the bound that file is read with
        double waited = 0;           // seconds that file has kept it waiting
    };

    static reader_error cannot_start(int error) {
        return reader_error(std::string("cannot start the process that reads binaries: ") +
                            std::strerror(error));
    }

    // A new reader, or reader_error.
    reader start() const {
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
            throw cannot_start(errno);
        }
        const pid_t pid = fork();
        if (pid < 0) {
            const int error = errno;
            close(ends[0]);
            close(ends[1]);
            throw cannot_start(error);
        }
        if (pid == 0) {
            serve(ends[1], files_);
        }
        close(ends[1]);
        reader started;
        started.pid = pid;
        started.socket = ends[0];
        return started;
    }

    // Gives files to the readers that have none, starting readers up to
    // readers_at_once, in the order of the files.
    void hand_out() {
        while (next_ < results_.size()) {
            const std::uint64_t file_max = files_.file_bounds.max_bytes;
            const std::uint64_t bound =
                std::min(file_max, files_.max_total_bytes - used_bytes_ - reserved_bytes_);
            // A file that would get less than its own bound waits for those
            // being read, to be read with all that they leave.
            if (bound < file_max && reserved_bytes_ > 0) {
                return;
            }
            auto idle = std::find_if(running_.begin(), running_.end(),
                                     [](const reader &each) { return !each.file; });
            const bool fresh = idle == running_.end();
            if (fresh) {
                if (running_.size() >= readers_at_once) {
                    return;
                }
                try {
                    running_.push_back(start());
                } catch (const reader_error &) {
                    // Those that run read on; with none, nothing can be read.
                    if (running_.empty()) {
                        throw;
                    }
                    return;
                }
                idle = running_.end() - 1;
            }
            char command[command_size];
            const auto file = static_cast<std::uint32_t>(next_);
            std::memcpy(command, &file, sizeof file);
            std::memcpy(command + sizeof file, &bound, sizeof bound);
            // Without SIGPIPE: a reader that has died is replaced, unless it
            // died at its start.
            if (send(idle->socket, command, sizeof command, MSG_NOSIGNAL) !=
                static_cast<ssize_t>(sizeof command)) {
                const int error = errno;
                leave(static_cast<std::size_t>(idle - running_.begin()));
                if (fresh) {
                    throw cannot_start(error);
                }
                continue;
            }
            idle->file = next_++;
            idle->max_bytes = bound;
            idle->waited = 0;
            reserved_bytes_ += bound;
        }
    }

    // Waits a tick at most for answers, handles those that came, and counts
    // the tick against the files whose readers neither answered nor ran.
    void take_answers() {
        std::vector<pollfd> waits;
        for (const reader &each : running_) {
            waits.push_back({each.socket, static_cast<short>(each.file ? POLLIN : 0), 0});
        }
        const double before = seconds_now();
        if (poll(waits.data(), waits.size(), tick_ms) < 0) {
            return; // a signal: look again
        }
        // A parent that was not run for long does not count that against
        // the files: each look counts a tick at most.
        const double waited = std::min(seconds_now() - before, tick_ms / 1000.0);
        for (std::size_t at = running_.size(); at-- > 0;) {
            reader &each = running_[at];
            if (!each.file) {
                continue;
            }
            if (waits[at].revents != 0) {
                receive(at);
            } else if (is_asleep(each.pid)) {
                each.waited += waited;
                all_waited_ += waited;
                if (each.waited >= file_wait_seconds) {
                    end_file(each, {read_outcome::failed,
                                    shown(files_.names[*each.file]) +
                                        ": given up: it kept its reader waiting for " +
                                        std::to_string(file_wait_seconds) + " seconds"});
                    leave(at);
                }
            }
        }
    }

    // Takes all that the reader at `at` has sent, which may end it.
    void receive(std::size_t at) {
        char chunk[65536];
        for (;;) {
            const ssize_t got = recv(running_[at].socket, chunk, sizeof chunk, MSG_DONTWAIT);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                return;
            }
            reader &each = running_[at];
            if (got <= 0) {
                close(each.socket);
                const std::string how = end_of(each);
                if (each.file) {
                    end_file(each,
                             {read_outcome::failed, shown(files_.names[*each.file]) + ": " + how});
                }
                running_.erase(running_.begin() + static_cast<std::ptrdiff_t>(at));
                return;
            }
            each.buffer.append(chunk, static_cast<std::size_t>(got));
            handle_frames(each);
        }
    }

    void handle_frames(reader &each) {
        std::size_t start = 0;
        while (each.file && each.buffer.size() - start >= frame_header) {
            std::uint32_t length = 0;
            std::memcpy(&length, each.buffer.data() + start + 1, sizeof length);
            if (each.buffer.size() - start - frame_header < length) {
                break;
            }
            const char kind = each.buffer[start];
            const std::string_view bytes(each.buffer.data() + start + frame_header, length);
            start += frame_header + length;
            switch (kind) {
            case frame_record:
                record_(*each.file, bytes);
                break;
            case frame_done: {
                std::uint64_t read = 0;
                std::memcpy(&read, bytes.data(), std::min(bytes.size(), sizeof read));
                end_file(each, {read_outcome::read, {}, read});
                break;
            }
            case frame_passed:
                end_file(each, {read_outcome::passed, {}});
                break;
            case frame_not_elf:
                end_file(each, {read_outcome::not_elf, std::string(bytes)});
                break;
            case frame_too_large:
                end_file(each, {read_outcome::too_large, std::string(bytes)});
                break;
            default:
                end_file(each, {read_outcome::failed, std::string(bytes)});
                break;
            }
        }
        // What was handled goes, so that the buffer holds one frame at most.
        each.buffer.erase(0, start);
    }

    void end_file(reader &each, file_reading reading) {
        reading.max_bytes = each.max_bytes;
        if (reading.outcome == read_outcome::read) {
            used_bytes_ += std::min(reading.bytes, each.max_bytes);
        }
        reserved_bytes_ -= each.max_bytes;
        results_[*each.file] = std::move(reading);
        each.file.reset();
    }

    // Kills the reader at `at` and lets it go: it is reaped once it ends.
    void leave(std::size_t at) {
        reader &each = running_[at];
        if (each.file) {
            reserved_bytes_ -= each.max_bytes;
        }
        kill(each.pid, SIGKILL);
        close(each.socket);
        ending_.push_back(each.pid);
        running_.erase(running_.begin() + static_cast<std::ptrdiff_t>(at));
    }

    // How a reader whose socket ended ended, for a message; one that has
    // not ended within a second is reaped later.
    std::string end_of(const reader &each) {
        std::vector<pid_t> pid{each.pid};
        const auto ended = reap_one(pid, seconds_now() + 1);
        if (!ended) {
            ending_.push_back(each.pid);
            return "its reader did not end";
        }
        const int status = ended->second;
        if (WIFSIGNALED(status)) {
            return std::string("its reader was ended by signal ") + strsignal(WTERMSIG(status));
        }
        return "its reader ended with status " + std::to_string(WEXITSTATUS(status));
    }

    const files_to_read &files_;
    const std::function<void(std::size_t, std::string_view)> &record_;
    std::vector<file_reading> results_;
    std::vector<reader> running_;
    std::vector<pid_t> ending_; // killed or ended, not yet reaped
    std::size_t next_ = 0;      // the first file not handed out
    std::uint64_t used_bytes_ = 0;
    std::uint64_t reserved_bytes_ = 0; // the bounds of the files being read
    double all_waited_ = 0;
};

} // namespace

std::vector<file_reading>
read_in_children(const files_to_read &files,
                 const std::function<void(std::size_t file, std::string_view record)> &record) {
    readers reading(files, record);
    return reading.read_all();
}

} // namespace snag_tools

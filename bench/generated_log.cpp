// SPDX-License-Identifier: MIT
#include "generated_log.h"

#include "codes.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace bench {

namespace {

// Writes a synthetic log to a temporary file on first use and hands out its path and size. One
// log_file, held by the_log, serves both accessors and removes the file when the process exits.
// set_log_megabytes has an effect only before the first call to either accessor.
constexpr int lines_per_code = 100;

std::size_t log_megabytes = default_log_megabytes;

// A pseudo-random walk, so that the numbers of the lines vary as a real
// log's do, the same in every run.
std::uint32_t next(std::uint32_t &state) {
    // Unsigned arithmetic wraps modulo 2^32, as this generator needs. Its low bits repeat with
    // short periods, so the shift drops eight of them and leaves a value below 2^24.
    state = state * 1664525U + 1013904223U;
    return state >> 8;
}

class log_file {
  public:
    log_file() {
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern =
            std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/snag-bench-log.XXXXXX";
        // mkstemp creates the file and replaces the X's in place, so pattern must be writable;
        // path_ is set only after it succeeds, so the destructor removes only a file made here.
        const int fd = mkstemp(pattern.data());
        if (fd < 0) {
            return;
        }
        close(fd);
        path_ = pattern;
        std::FILE *out = std::fopen(path_.c_str(), "w");
        if (out == nullptr) {
            return;
        }
        const long long code = snag_internal::base_of_name("copy");
        const std::size_t wanted = log_megabytes * 1000 * 1000;
        std::uint32_t state = 1;
        char line[160];
        for (long number = 0; size_ < wanted; ++number) {
            const std::uint32_t r = next(state);
            const int length =
                number % lines_per_code == lines_per_code - 1
                    ? std::snprintf(line, sizeof line,
                                    "Dec 25 18:%02u:%02u host copyd[%u]: write of /srv/data/%u "
                                    "failed: error %lld\n",
                                    r % 60, (r >> 6) % 60, 1000 + r % 30000, r % 100000, code)
                    : std::snprintf(line, sizeof line,
                                    "Dec 25 18:%02u:%02u host copyd[%u]: copied /srv/data/%u "
                                    "(%u bytes) in %u ms\n",
                                    r % 60, (r >> 6) % 60, 1000 + r % 30000, r % 100000,
                                    r % 10000000, r % 1000);
            std::fwrite(line, 1, static_cast<std::size_t>(length), out);
            size_ += static_cast<std::size_t>(length);
        }
        // fclose writes out what is still buffered, so a full disk may show up only here. Size 0
        // tells callers that there is no usable log.
        if (std::fclose(out) != 0) {
            size_ = 0;
        }
    }
    ~log_file() {
        if (!path_.empty()) {
            std::remove(path_.c_str());
        }
    }
    log_file(const log_file &) = delete;
    log_file &operator=(const log_file &) = delete;

    const std::string &path() const { return path_; }
    std::size_t size() const { return size_; }

  private:
    std::string path_;
    std::size_t size_ = 0;
};

const log_file &the_log() {
    static const log_file log;
    return log;
}

} // namespace

void set_log_megabytes(std::size_t megabytes) {
    log_megabytes = megabytes;
}

const std::string &generated_log() {
    return the_log().path();
}

std::size_t generated_log_size() {
    return the_log().size();
}

} // namespace bench

// SPDX-License-Identifier: MIT
#include "annotate.h"

#include "codes.h"
#include "explanation.h"
#include "number_scanner.h"
#include "output.h"
#include "shown.h"
#include "standard_output.h"

#include <bitset>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

namespace snag_tools {

namespace {

constexpr int exit_failed = 2;

// As much as one read takes: a window is this and what the one before left
// undecided, so that memory stays the same whatever the lines' lengths.
constexpr std::size_t read_size = 128 * 1024;

constexpr const char standard_input[] = "-";

// What an unprivileged process may make a pipe hold, by default.
constexpr std::size_t pipe_size = 1024 * 1024;

// The codes of known tables among the numbers of a text. A number of more
// than 32 bits, or of a table part that no description has, is left alone
// before any explanation is looked for: a log is full of numbers.
class code_finder {
  public:
    explicit code_finder(const table_catalogue &catalogue) : catalogue_(catalogue) {
        for (const known_table &known : catalogue.tables()) {
            bases_.insert(known.description.base);
            known_identities_[index_of(known.description.base)] = true;
        }
    }

    // The explanations of the tables of the code's identity that describe
    // its offset; none when it is no code of a known table.
    std::vector<code_explanation> explanations(error_code value) const {
        if (value < INT32_MIN || value > static_cast<error_code>(UINT32_MAX)) {
            return {};
        }
        const auto bits = static_cast<error_code>(static_cast<std::uint32_t>(value));
        if (!known_identities_[index_of(bits)] ||
            !bases_.contains(snag_internal::table_part_of(bits))) {
            return {};
        }
        std::vector<code_explanation> found = explain(value, catalogue_);
        std::erase_if(found,
                      [](const code_explanation &explanation) { return !explanation.explained; });
        return found;
    }

  private:
    // The identity bits, as an index: most numbers are turned away by one
    // look at a bit.
    static std::size_t index_of(error_code code) {
        return static_cast<std::size_t>(snag_internal::identity_of(code) >>
                                        snag_internal::offset_bits);
    }

    const table_catalogue &catalogue_;
    std::unordered_set<error_code> bases_;
    std::bitset<(snag_internal::identity_mask >> snag_internal::offset_bits) + 1> known_identities_;
};

// Where the next code of an input is, in JSON's terms.
struct place_counter {
    std::uint64_t line = 1;
    std::uint64_t line_start = 0; // the offset in the input of the line's first byte

    // Counts the line ends of text, which starts at offset in the input.
    void pass(std::string_view text, std::uint64_t offset) {
        const char *const begin = text.data();
        const char *const end = begin + text.size();
        for (const char *p = begin; (p = static_cast<const char *>(std::memchr(
                                         p, '\n', static_cast<std::size_t>(end - p)))) != nullptr;
             ++p) {
            ++line;
            line_start = offset + static_cast<std::uint64_t>(p - begin) + 1;
        }
    }
};

enum class outcome { done, unreadable, unwritable };

class annotator {
  public:
    annotator(const code_finder &finder, bool json, bool help)
        : finder_(finder), json_(json), help_(help), buffer_(max_undecided + read_size) {
        output_.reserve(2 * read_size);
    }

    // Reads fd to its end; errno tells why when it could not be read.
    outcome copy(int fd, const std::string &input) {
        std::size_t kept = 0; // the undecided bytes of the last window, now at the start
        lookbehind behind;
        place_counter place;
        std::uint64_t offset = 0; // of the window in the input
        for (;;) {
            const ssize_t got = read(fd, buffer_.data() + kept, read_size);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            const int read_errno = errno;
            const bool final = got <= 0;
            const std::string_view window(buffer_.data(),
                                          kept + (got > 0 ? static_cast<std::size_t>(got) : 0));
            number_scanner scanner(window, behind, final);
            std::size_t passed = 0; // copied, or counted, up to here
            while (const auto token = scanner.next()) {
                const std::vector<code_explanation> explanations =
                    finder_.explanations(token->value);
                if (explanations.empty()) {
                    continue;
                }
                if (json_) {
                    place.pass(window.substr(passed, token->begin - passed), offset + passed);
                    passed = token->begin;
                    for (const code_explanation &explanation : explanations) {
                        put(json_line_at({input, place.line, offset + passed - place.line_start},
                                         explanation, help_));
                    }
                } else {
                    copy_out(window.substr(passed, token->end - passed));
                    put(annotation(explanations));
                    hold_help(explanations);
                    passed = token->end;
                }
                // Many long texts in one window must not make a big buffer.
                if (output_.size() >= read_size && !written()) {
                    return outcome::unwritable;
                }
            }
            const std::size_t decided = scanner.decided();
            if (json_) {
                place.pass(window.substr(passed, decided - passed), offset + passed);
            } else {
                copy_out(window.substr(passed, decided - passed));
                if (final && !held_help_.empty()) {
                    copy_out("\n");
                }
            }
            if (!written()) {
                return outcome::unwritable;
            }
            behind = scanner.behind(decided);
            offset += decided;
            kept = window.size() - decided;
            std::memmove(buffer_.data(), buffer_.data() + decided, kept);
            if (final) {
                errno = read_errno;
                return got == 0 ? outcome::done : outcome::unreadable;
            }
        }
    }

  private:
    void put(std::string_view bytes) { output_.append(bytes); }

    // Bytes of the input, with the help held for their line after its end.
    void copy_out(std::string_view bytes) {
        const std::size_t end = held_help_.empty() ? std::string_view::npos : bytes.find('\n');
        if (end == std::string_view::npos) {
            put(bytes);
            return;
        }
        put(bytes.substr(0, end + 1));
        put(held_help_);
        held_help_.clear();
        codes_of_held_help_.clear();
        put(bytes.substr(end + 1));
    }

    // The help of a code, once a line however often the line has the code:
    // what is held is at most the catalogue's help.
    void hold_help(const std::vector<code_explanation> &explanations) {
        if (!help_ || !codes_of_held_help_.insert(explanations.front().code).second) {
            return;
        }
        for (const code_explanation &explanation : explanations) {
            held_help_ += help_block(explanation, "-- ");
        }
    }

    // Writes out what was put; errno tells why when it could not.
    bool written() {
        std::size_t done = 0;
        while (done < output_.size()) {
            const ssize_t wrote =
                write(STDOUT_FILENO, output_.data() + done, output_.size() - done);
            if (wrote < 0 && errno == EINTR) {
                continue;
            }
            if (wrote <= 0) {
                return false;
            }
            done += static_cast<std::size_t>(wrote);
        }
        output_.clear();
        return true;
    }

    const code_finder &finder_;
    bool json_;
    bool help_;
    std::string held_help_; // for the line being copied
    std::unordered_set<error_code> codes_of_held_help_;
    std::vector<char> buffer_;
    std::string output_; // of the window, until it is written out
};

// A pipe of the default size holds half a window: the writes of a window
// would wait for the reader several times over. A pipe that cannot be
// widened is no matter.
void widen_output_pipe() {
    struct stat output {};
    if (fstat(STDOUT_FILENO, &output) == 0 && S_ISFIFO(output.st_mode)) {
        (void)fcntl(STDOUT_FILENO, F_SETPIPE_SZ, static_cast<int>(pipe_size));
    }
}

std::string shown_input(const std::string &input) {
    return input == standard_input ? std::string("the standard input") : shown_file(input);
}

void say_unreadable(const std::string &input, int error) {
    std::fprintf(stderr, "snag-code: cannot read %s: %s\n", shown_input(input).c_str(),
                 std::strerror(error));
}

// The first input that is the regular file standard output writes to, as
// `>> log` or `1<> log` makes it: copying it would read its own annotations
// back, without end, until the disk is full. An input that cannot be looked
// at is left for the copy to say so.
const std::string *input_that_is_output(const std::vector<std::string> &inputs) {
    struct stat output {};
    if (fstat(STDOUT_FILENO, &output) != 0 || !S_ISREG(output.st_mode)) {
        return nullptr;
    }
    for (const std::string &input : inputs) {
        struct stat status {};
        const int looked =
            input == standard_input ? fstat(STDIN_FILENO, &status) : stat(input.c_str(), &status);
        if (looked == 0 && status.st_dev == output.st_dev && status.st_ino == output.st_ino) {
            return &input;
        }
    }
    return nullptr;
}

} // namespace

int annotate(const std::vector<std::string> &inputs, const table_catalogue &catalogue, bool json,
             bool help) {
    const std::vector<std::string> every_input =
        inputs.empty() ? std::vector<std::string>{standard_input} : inputs;
    if (const std::string *input = input_that_is_output(every_input)) {
        std::fprintf(stderr, "snag-code: cannot read %s: input file is output file\n",
                     shown_input(*input).c_str());
        return exit_failed;
    }
    widen_output_pipe();
    const code_finder finder(catalogue);
    annotator copier(finder, json, help);
    int status = 0;
    for (const std::string &input : every_input) {
        const bool is_standard_input = input == standard_input;
        const int fd = is_standard_input ? STDIN_FILENO : open(input.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            say_unreadable(input, errno);
            status = exit_failed;
            continue;
        }
        const outcome result = copier.copy(fd, input);
        const int error = errno;
        if (!is_standard_input) {
            close(fd);
        }
        if (result == outcome::unwritable) {
            say_standard_output_unwritten("snag-code", error);
            return exit_failed;
        }
        if (result == outcome::unreadable) {
            say_unreadable(input, error);
            status = exit_failed;
        }
    }
    return status;
}

} // namespace snag_tools

// SPDX-License-Identifier: MIT
// snag-code --annotate as a filter: every byte of its input comes out as it
// went in, with an explanation right after each code of a known table, and
// nothing waits for more input or grows with it.
#include "code_run.h"
#include "codes.h"
#include "fixtures.h"
#include "json.h"
#include "pseudo_terminal.h"
#include "read_all.h"
#include "scratch_dir.h"

#include <snag.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace snag_code_test;
using snag_test::text_of;
using snag_test::write_file;

const std::string zlog_errors = SNAG_CODE_FIXTURES "/annotate/zlog.errors";

// This base has bit 31 set, unlike copy_base, so a program that prints it as a signed 32-bit
// number shows it negative. The cases with a minus sign depend on that.
const error_code zlog_base = snag_internal::base_of_name("zlog");

// The decimal form of the table's first code, 1989849856, which is 0x769ab300 in the hexadecimal
// cases. The notes below begin with the space that separates them from the code.
const std::string copy_full = std::to_string(copy_base);
const std::string full_note = " [copy COPY_DISK_FULL: Disk full]";
const std::string ready_note = " [copy COPY_NOT_READY: Device not ready]";

// Puts the three descriptions ahead of the given arguments, so the tests that use it know the same
// three tables.
std::vector<std::string> annotating(const std::vector<std::string> &more) {
    std::vector<std::string> arguments = {"-f", copy_errors, "-f", disk_errors, "-f", zlog_errors};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

// One input and the exact bytes that must come out; what names the case in a failure message.
struct line_case {
    const char *what;
    std::string in;
    std::string out;
};

std::vector<line_case> line_cases() {
    using namespace std::string_literals;
    const std::string zlog_negative = std::to_string(zlog_base - (error_code{1} << 32));
    const std::string zz = std::to_string(snag_internal::base_of_name("zz") + 3);
    char extended[32];
    std::snprintf(extended, sizeof extended, "0xffffffff%08llx",
                  static_cast<unsigned long long>(zlog_base));
    const std::string zlog_extended = extended;
    return {
        {"at the start", copy_full + " failed\n", copy_full + full_note + " failed\n"},
        {"at the end", "write failed: error " + copy_full + "\n",
         "write failed: error " + copy_full + full_note + "\n"},
        {"in brackets", "[" + copy_full + "] (" + copy_full + ")\n",
         "[" + copy_full + full_note + "] (" + copy_full + full_note + ")\n"},
        {"after =, before a comma", "code=" + copy_full + ", again\n",
         "code=" + copy_full + full_note + ", again\n"},
        {"at the end of a sentence", "error " + copy_full + ".\n",
         "error " + copy_full + full_note + ".\n"},
        {"hexadecimal", "0x769ab300 0X769AB301\n",
         "0x769ab300" + full_note + " 0X769AB301" + ready_note + "\n"},
        {"negative, as a 32-bit number prints it", "lost: " + zlog_negative + "\n",
         "lost: " + zlog_negative + " [zlog ZLOG_LOST: Log lost]\n"},
        {"as an unsigned 32-bit number", std::to_string(zlog_base) + "\n",
         std::to_string(zlog_base) + " [zlog ZLOG_LOST: Log lost]\n"},
        {"a minus sign after a word is a hyphen", "disk-" + copy_full + "\n",
         "disk-" + copy_full + full_note + "\n"},
        {"several in a line, beside a tab", copy_full + "\t" + std::to_string(copy_base + 1) + "\n",
         copy_full + full_note + "\t" + std::to_string(copy_base + 1) + ready_note + "\n"},
        {"a text escaped as the tab form escapes it",
         std::to_string(disk_base + 4) + "|" + std::to_string(disk_base + 3) + "\n",
         std::to_string(disk_base + 4) +
             " [disk DISK_LINES: First line\\x0A\\x09second line, indented]|" +
             std::to_string(disk_base + 3) + " [disk DISK_PATH: Cannot open C:\\\\temp\\\\]\n"},
        {"a text in UTF-8 as it is", std::to_string(disk_base + 5) + "\n",
         std::to_string(disk_base + 5) + " [disk DISK_ACCENTED: Disque plein à 100 %]\n"},
        {"NUL beside a code", "\0"s + copy_full + "\0\n"s, "\0"s + copy_full + full_note + "\0\n"s},
        {"invalid UTF-8 beside a code", "\xff\xfe " + copy_full + " \xc3\n",
         "\xff\xfe " + copy_full + full_note + " \xc3\n"},
        {"CR before LF", "error " + copy_full + "\r\n", "error " + copy_full + full_note + "\r\n"},
        {"no final newline", "error " + copy_full, "error " + copy_full + full_note},
        {"look-alikes inside words",
         "y" + copy_full + " " + copy_full + "z _" + copy_full + " " + copy_full +
             "_ 0x769ab300g 0x769ab30g 0y769ab300 x0x769ab300\n",
         "y" + copy_full + " " + copy_full + "z _" + copy_full + " " + copy_full +
             "_ 0x769ab300g 0x769ab30g 0y769ab300 x0x769ab300\n"},
        {"pieces of dotted numbers",
         "1." + copy_full + " " + copy_full + ".5 1.2." + copy_full + "\n",
         "1." + copy_full + " " + copy_full + ".5 1.2." + copy_full + "\n"},
        {"a negative that no 32-bit number is",
         "-" + copy_full + " -" + std::to_string(copy_base + (error_code{1} << 32)) + "\n",
         "-" + copy_full + " -" + std::to_string(copy_base + (error_code{1} << 32)) + "\n"},
        {"bits above 31", std::to_string(copy_base + (error_code{1} << 40)) + " 0x10769ab300\n",
         std::to_string(copy_base + (error_code{1} << 40)) + " 0x10769ab300\n"},
        {"leading zeros and too many digits",
         "0" + copy_full + " 000000000000000000000" + copy_full + "\n",
         "0" + copy_full + full_note + " 000000000000000000000" + copy_full + "\n"},
        // 24 digits at most, leading zeros and all, in either base.
        {"24 digits",
         std::string(14, '0') + copy_full + " 0x" + std::string(16, '0') + "769ab300\n",
         std::string(14, '0') + copy_full + full_note + " 0x" + std::string(16, '0') + "769ab300" +
             full_note + "\n"},
        {"25 digits",
         std::string(15, '0') + copy_full + " 0X" + std::string(17, '0') + "769ab300\n",
         std::string(15, '0') + copy_full + " 0X" + std::string(17, '0') + "769ab300\n"},
        // A negative 32-bit code widened to 64 bits and printed in
        // hexadecimal is the same number; a 64-bit pattern of no 32-bit
        // number is not.
        {"a 32-bit negative code sign-extended, in hexadecimal",
         zlog_extended + " 0xFFFFFFFF769AB300\n",
         zlog_extended + " [zlog ZLOG_LOST: Log lost] 0xFFFFFFFF769AB300\n"},
        {"offsets past the table's count",
         std::to_string(copy_base + 2) + " " + std::to_string(copy_base + 255) + " " +
             std::to_string(disk_base + 14) + "\n",
         std::to_string(copy_base + 2) + " " + std::to_string(copy_base + 255) + " " +
             std::to_string(disk_base + 14) + "\n"},
        {"a table without a description", zz + " 300\n", zz + " 300\n"},
        {"system error numbers", "errno 2, 0, 13, 255: 0x2\n", "errno 2, 0, 13, 255: 0x2\n"},
        {"only the identity bits of a known table", std::to_string(copy_base & 0xFFFFFF) + "\n",
         std::to_string(copy_base & 0xFFFFFF) + "\n"},
        {"nothing", "", ""},
    };
}

// Each case gets a run of its own, so inputs that are empty or lack a final newline are tested
// here too. Standard error must stay empty: bytes that are not valid UTF-8 are no cause for a
// warning.
TEST(SnagCodeAnnotate, ExplainsCodesWhereTheyStandAndCopiesTheRest) {
    const snag_test::scratch_dir scratch;
    for (const line_case &c : line_cases()) {
        SCOPED_TRACE(c.what);
        write_file(scratch.file("log"), c.in);
        const auto run = run_code(annotating({"--annotate", scratch.file("log")}));
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out, c.out);
    }
}

// Every whole line of the cases in one input, from standard input as from
// files, one after the other. Standard input given twice is read to its end
// the first time and found at its end the second: it stays open.
TEST(SnagCodeAnnotate, ExplainsEveryLineOfOneInput) {
    const snag_test::scratch_dir scratch;
    std::string all_in;
    std::string all_out;
    for (const line_case &c : line_cases()) {
        if (!c.in.empty() && c.in.back() == '\n') {
            all_in += c.in;
            all_out += c.out;
        }
    }
    write_file(scratch.file("all"), all_in);
    snag_test::child_options from_file;
    const std::string all_path = scratch.file("all");
    from_file.environment = {"SNAG_ERRORS_PATH"};
    from_file.before_exec = [&all_path] {
        const int fd = open(all_path.c_str(), O_RDONLY);
        if (fd < 0 || dup2(fd, STDIN_FILENO) < 0) {
            _exit(125);
        }
    };
    for (const std::vector<std::string> &inputs :
         {std::vector<std::string>{}, std::vector<std::string>{"-"},
          std::vector<std::string>{"-", "-"}}) {
        std::vector<std::string> arguments = annotating({"--annotate"});
        arguments.insert(arguments.end(), inputs.begin(), inputs.end());
        const auto run =
            snag_test::run_tool(snag_test::tool_command(SNAG_CODE), arguments, from_file);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, all_out);
    }
    const auto twice = run_code(annotating({"--annotate", all_path, all_path}));
    EXPECT_EQ(twice.status, 0) << twice.err;
    EXPECT_EQ(twice.out, all_out + all_out);
}

// A code of an identity that several known tables share: each of them that
// describes the offset, with its file, in the order read.
TEST(SnagCodeAnnotate, ExplainsASharedIdentityThroughEachTable) {
    const snag_test::scratch_dir scratch;
    const std::string jcu9 = std::to_string(snag_internal::base_of_name("JCu9"));
    const std::string jcu9_two = std::to_string(snag_internal::base_of_name("JCu9") + 1);
    const std::string cu9 = std::to_string(snag_internal::base_of_name("Cu9"));
    write_file(scratch.file("log"), jcu9 + " " + jcu9_two + " " + cu9 + "\n");
    const auto run =
        run_code({"-f", jcu9_errors, "-f", cu9_errors, "--annotate", scratch.file("log")});
    EXPECT_EQ(run.status, 0);
    const std::string both = " [JCu9 J_ONE: one of JCu9 (" + jcu9_errors +
                             ") | Cu9 U_ONE: one of Cu9 (" + cu9_errors + ")]";
    EXPECT_EQ(run.out, jcu9 + both + " " + jcu9_two + " [JCu9 J_TWO: two of JCu9 (" + jcu9_errors +
                           ")] " + cu9 + both + "\n");
    // The warning that the library cannot tell them apart, as for codes.
    EXPECT_NE(run.err.find("share the identity"), std::string::npos) << run.err;
}

// snag-code --annotate between two pipes, or its output on a terminal, fed
// and read piece by piece.
class live_filter {
  public:
    // Standard output to a pipe, or to the terminal when one is given.
    explicit live_filter(const std::vector<std::string> &arguments,
                         const snag_test::pseudo_terminal *terminal = nullptr) {
        // A write to a filter that died must fail the test, not end it.
        old_sigpipe_ = std::signal(SIGPIPE, SIG_IGN);
        // Both ends are close-on-exec. Without that the filter would keep its own copy of the
        // writing end of its input and never see the end of it. The copies that dup2 makes for
        // standard input and output do not inherit the flag, so those stay open.
        int in[2];
        int out[2] = {-1, -1};
        if (pipe2(in, O_CLOEXEC) != 0 || (terminal == nullptr && pipe2(out, O_CLOEXEC) != 0)) {
            // Leaves the descriptors and the process id at -1, which started() reports as false.
            return;
        }
        const char *device = terminal != nullptr ? terminal->device() : nullptr;
        snag_test::child_options options;
        options.environment = {"SNAG_ERRORS_PATH"};
        // The descriptor arrays and the device name are captured by value, so the child works on
        // its own copies. O_NOCTTY keeps the terminal from becoming the controlling terminal of
        // the child.
        options.before_exec = [in, out, device] {
            const int fd = device != nullptr ? open(device, O_WRONLY | O_NOCTTY) : out[1];
            if (fd < 0 || dup2(in[0], STDIN_FILENO) < 0 || dup2(fd, STDOUT_FILENO) < 0) {
                _exit(125);
            }
            // An ignored signal stays ignored across exec, so the default is put back for the
            // filter to start as it would from a shell.
            std::signal(SIGPIPE, SIG_DFL);
            // A pending alarm survives exec too: a filter that hangs is ended by SIGALRM after a
            // minute, so waiting for it cannot block the test for ever.
            alarm(60);
        };
        pid_ = snag_test::spawn(snag_test::tool_command(SNAG_CODE), arguments, options);
        // With this copy closed the filter holds the sole reading end, so a write after its death
        // fails instead of filling the pipe.
        close(in[0]);
        input_ = in[1];
        if (terminal == nullptr) {
            // The read loop sees the end of the output only when no writing end is left, so this
            // process must give up its own.
            close(out[1]);
            output_ = out[0];
        } else {
            // The descriptor belongs to the terminal object, which must outlive this one; the
            // destructor leaves it open.
            output_ = terminal->controller();
            owns_output_ = false;
        }
    }

    // The order matters. Closing the input lets the filter reach its end, and closing the output
    // stops it from blocking on a pipe that nobody reads; only then is it waited for. SIGPIPE
    // stays ignored until the child is gone. After finish() the process id is -1, so the child is
    // not waited for twice.
    ~live_filter() {
        close_input();
        if (output_ >= 0 && owns_output_) {
            close(output_);
        }
        if (pid_ > 0) {
            snag_test::wait_for(pid_);
        }
        std::signal(SIGPIPE, old_sigpipe_);
    }
    live_filter(const live_filter &) = delete;
    live_filter &operator=(const live_filter &) = delete;

    bool started() const { return pid_ > 0 && input_ >= 0 && output_ >= 0; }

    // One call with no retry: a short write counts as a failure, which is enough for the small
    // pieces written here.
    bool write(std::string_view bytes) {
        return ::write(input_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }

    // May be called again: finish() and the destructor both use it, and the -1 prevents a second
    // close of a number that could by then belong to another file.
    void close_input() {
        if (input_ >= 0) {
            close(input_);
            input_ = -1;
        }
    }

    // What it wrote since the last call, once that is at least length bytes;
    // less when it writes nothing more for patience milliseconds, or ends.
    std::string read_at_least(std::size_t length, int patience = 30000) const {
        return snag_test::read_at_least(output_, length, patience);
    }

    // The rest of its output, and its exit status.
    std::pair<std::string, int> finish() {
        // Comes before reading, since the filter ends only once its input does. No output reaches
        // SIZE_MAX bytes, so the read below goes on until the end of the output or until the
        // patience runs out.
        close_input();
        std::string rest = read_at_least(SIZE_MAX);
        const int status = snag_test::wait_for(pid_);
        // Tells the destructor that the child has already been waited for.
        pid_ = -1;
        return {rest, status};
    }

  private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    bool owns_output_ = true;
    void (*old_sigpipe_)(int) = SIG_DFL;
};

// Here decided must be a prefix of out, because the test joins it with what comes later and
// compares the whole.
struct piece_case {
    const char *what;
    std::string first; // written, and then what is decided of it awaited
    std::string decided;
    std::string second; // written after that
    std::string out;    // all that comes out
};

// Each case cuts its input where the filter cannot know yet what it holds;
// the part before the cut must come out before the rest is written.
std::vector<piece_case> piece_cases() {
    const std::string zlog_negative = std::to_string(zlog_base - (error_code{1} << 32));
    const std::string zlog_note = " [zlog ZLOG_LOST: Log lost]";
    return {
        {"a whole line", "error " + copy_full + "\n", "error " + copy_full + full_note + "\n",
         "next " + copy_full + "\n",
         "error " + copy_full + full_note + "\nnext " + copy_full + full_note + "\n"},
        {"a line without its end yet", "error " + copy_full + " and",
         "error " + copy_full + full_note + " and", " more\n",
         "error " + copy_full + full_note + " and more\n"},
        {"a code cut in its digits", "A 19898", "A ", "49856 B\n",
         "A " + copy_full + full_note + " B\n"},
        {"a code cut after its 0", "A 0", "A ", "x769ab300 B\n",
         "A 0x769ab300" + full_note + " B\n"},
        {"a code cut after its 0x", "A 0x", "A ", "769ab300 B\n",
         "A 0x769ab300" + full_note + " B\n"},
        {"a code cut after its minus sign", "A -", "A ", zlog_negative.substr(1) + "\n",
         "A " + zlog_negative + zlog_note + "\n"},
        {"a negative code cut in its digits", "A " + zlog_negative.substr(0, 6), "A ",
         zlog_negative.substr(6) + "\n", "A " + zlog_negative + zlog_note + "\n"},
        {"a code cut after a dot that is a fraction's", "A " + copy_full + ".", "A ", "5\n",
         "A " + copy_full + ".5\n"},
        {"a code cut after a dot that ends a sentence", "A " + copy_full + ".", "A ", " B\n",
         "A " + copy_full + full_note + ". B\n"},
        {"a code after a cut dotted number", "A 1.", "A ", copy_full + "\n",
         "A 1." + copy_full + "\n"},
        {"a code after a cut word", "A x", "A x", copy_full + "\n", "A x" + copy_full + "\n"},
        {"a code after a cut hyphen", "A x-", "A x", copy_full + "\n",
         "A x-" + copy_full + full_note + "\n"},
    };
}

// journalctl -f | snag-code --annotate: each piece comes out as soon as it
// is read, the part that a later byte may change excepted.
TEST(SnagCodeAnnotate, WritesWhatItReadsBeforeReadingMore) {
    for (const piece_case &c : piece_cases()) {
        SCOPED_TRACE(c.what);
        live_filter filter(annotating({"--annotate"}));
        ASSERT_TRUE(filter.started());
        ASSERT_TRUE(filter.write(c.first));
        // The input is still open here, so a filter that waited for more before writing would
        // leave this read to run out of patience and return too little.
        EXPECT_EQ(filter.read_at_least(c.decided.size()), c.decided);
        ASSERT_TRUE(filter.write(c.second));
        const auto [rest, status] = filter.finish();
        // Joined to the part already checked, the rest must give the whole output, so nothing that
        // was held back is lost or written twice.
        EXPECT_EQ(c.decided + rest, c.out);
        EXPECT_EQ(status, 0);
    }
}

TEST(SnagCodeAnnotate, WritesEachLineAtOnceToATerminal) {
    snag_test::pseudo_terminal terminal;
    if (!terminal.usable()) {
        GTEST_SKIP() << "no pseudo-terminal";
    }
    // Declared after the terminal and so destroyed before it, as the filter reads through the
    // terminal's descriptor.
    live_filter filter(annotating({"--annotate"}), &terminal);
    ASSERT_TRUE(filter.started());
    // The terminal ends its lines with CR LF.
    const std::string first = "error " + copy_full + full_note + "\r\n";
    ASSERT_TRUE(filter.write("error " + copy_full + "\n"));
    EXPECT_EQ(filter.read_at_least(first.size()), first);
    ASSERT_TRUE(filter.write("done\n"));
    const auto [rest, status] = filter.finish();
    EXPECT_EQ(rest, "done\r\n");
    EXPECT_EQ(status, 0);
}

long long number_of(const snag_test::json_value &value) {
    // A value of another type gives -1, which no expected line number equals, so the comparison
    // fails instead of the access throwing.
    return std::holds_alternative<long long>(value) ? std::get<long long>(value) : -1;
}

// One object per code found, in order, with where it stands in its input;
// the rest of each object is what snag-code --json says of the code.
TEST(SnagCodeAnnotate, WritesAJsonObjectPerCodeFound) {
    const snag_test::scratch_dir scratch;
    const std::string log = scratch.file("log");
    const std::string zlog_negative = std::to_string(zlog_base - (error_code{1} << 32));
    const error_code jcu9 = snag_internal::base_of_name("JCu9");
    const std::string long_line(200000, 'A');
    write_file(log, "start " + copy_full + " 2\r\n" + std::string("\0x\xff ", 4) + zlog_negative +
                        "\n\n" + long_line + " 0x769AB301\n" + std::to_string(jcu9) + " " +
                        std::to_string(jcu9 + 1) + " " + std::to_string(copy_base + 2));
    const std::vector<std::string> sources = {"-f", copy_errors, "-f", zlog_errors,
                                              "-f", jcu9_errors, "-f", ccu9_errors,
                                              "-f", cu9_errors};
    std::vector<std::string> arguments = sources;
    arguments.insert(arguments.end(), {"--json", "--annotate", log});
    const auto run = run_code(arguments);
    EXPECT_EQ(run.status, 0) << run.err;

    struct found {
        long long line;
        long long byte;
        error_code code;
        std::size_t candidate; // which of the code's lines of snag-code --json
    };
    const std::vector<found> expected = {
        {1, 6, copy_base, 0},
        {2, 4, zlog_base - (error_code{1} << 32), 0},
        {4, 200001, copy_base + 1, 0},
        // Each table of the identity that describes the offset; only JCu9
        // has a second entry.
        {5, 0, jcu9, 0},
        {5, 0, jcu9, 1},
        {5, 0, jcu9, 2},
        {5, static_cast<long long>(std::to_string(jcu9).size()) + 1, jcu9 + 1, 0},
    };
    const std::vector<std::string> lines = lines_of(run.out);
    ASSERT_EQ(lines.size(), expected.size()) << run.out;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        const auto object = snag_test::parse_flat_object(lines[i]);
        ASSERT_TRUE(object);
        std::vector<std::string> explain = sources;
        explain.insert(explain.end(), {"--json", std::to_string(expected[i].code)});
        const std::vector<std::string> usual = lines_of(run_code(explain).out);
        ASSERT_LT(expected[i].candidate, usual.size());
        auto members = snag_test::parse_flat_object(usual[expected[i].candidate]);
        ASSERT_TRUE(members);
        members->emplace("input", log);
        members->emplace("line", expected[i].line);
        members->emplace("byte", expected[i].byte);
        EXPECT_EQ(*object, *members);
        EXPECT_EQ(text_of(object->at("input")), log);
        EXPECT_EQ(number_of(object->at("line")), expected[i].line);
    }

    // Standard input is "-".
    write_file(log, copy_full);
    snag_test::child_options from_log;
    from_log.environment = {"SNAG_ERRORS_PATH"};
    from_log.before_exec = [&log] {
        const int fd = open(log.c_str(), O_RDONLY);
        if (fd < 0 || dup2(fd, STDIN_FILENO) < 0) {
            _exit(125);
        }
    };
    const auto piped = snag_test::run_tool(snag_test::tool_command(SNAG_CODE),
                                           annotating({"--json", "--annotate"}), from_log);
    const auto object = snag_test::parse_flat_object(lines_of(piped.out).at(0));
    ASSERT_TRUE(object) << piped.out;
    EXPECT_EQ(text_of(object->at("input")), "-");
}

// An input that cannot be read is said, and the others are read all the
// same; the end is 2, as it is when standard output cannot be written.
// One that cannot be opened and one that opens but cannot be read fail
// apart, so each is a case alone too.
TEST(SnagCodeAnnotate, SaysWhatItCouldNotReadOrWrite) {
    const snag_test::scratch_dir scratch;
    const std::string log = scratch.file("log");
    const std::string missing = scratch.file("missing");
    const std::string directory = scratch.path().string();
    write_file(log, copy_full + "\n");
    const auto cannot_read = [](const std::string &input, int error) {
        return "snag-code: cannot read " + input + ": " + std::strerror(error) + "\n";
    };
    const std::string explained = copy_full + full_note + "\n";
    const struct {
        const char *what;
        std::vector<std::string> inputs;
        std::string out;
        std::string err;
    } unreadable[] = {
        {"no such file", {missing}, "", cannot_read(missing, ENOENT)},
        {"a directory", {directory}, "", cannot_read(directory, EISDIR)},
        {"between readable ones",
         {log, missing, directory, log},
         explained + explained,
         cannot_read(missing, ENOENT) + cannot_read(directory, EISDIR)},
    };
    for (const auto &c : unreadable) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> arguments = {"--annotate"};
        arguments.insert(arguments.end(), c.inputs.begin(), c.inputs.end());
        const auto run = run_code(annotating(arguments));
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
    }

    // Standard input, given as "-" or by no input at all, is named so.
    snag_test::child_options from_directory;
    from_directory.environment = {"SNAG_ERRORS_PATH"};
    from_directory.before_exec = [&directory] {
        const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0 || dup2(fd, STDIN_FILENO) < 0) {
            _exit(125);
        }
    };
    for (const std::vector<std::string> &inputs :
         {std::vector<std::string>{}, std::vector<std::string>{"-", log}}) {
        std::vector<std::string> arguments = {"--annotate"};
        arguments.insert(arguments.end(), inputs.begin(), inputs.end());
        const auto run = snag_test::run_tool(snag_test::tool_command(SNAG_CODE),
                                             annotating(arguments), from_directory);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, inputs.empty() ? "" : explained);
        EXPECT_EQ(run.err, "snag-code: cannot read the standard input: " +
                               std::string(std::strerror(EISDIR)) + "\n");
    }

    const auto full = run_code(annotating({"--annotate", log}), {}, "/dev/full");
    EXPECT_EQ(full.status, 2);
    EXPECT_EQ(full.err, std::string("snag-code: cannot write the standard output: ") +
                            std::strerror(ENOSPC) + "\n");

    const auto usage = run_code(annotating({"--annotate", "--bogus", log}));
    EXPECT_EQ(usage.status, 2);
    EXPECT_EQ(usage.out, "");
    EXPECT_EQ(usage.err, "snag-code: unknown option --bogus\nTry 'snag-code --help'.\n");

    const auto no_description = run_code({"-f", missing, "--annotate", log});
    EXPECT_EQ(no_description.status, 2);
    EXPECT_EQ(no_description.out, "");
}

// An input that is the file that standard output writes to would read its
// own annotations back without end: it is refused before anything is
// written, however the shell opened the file.
TEST(SnagCodeAnnotate, RefusesAnInputThatIsItsOutput) {
    const snag_test::scratch_dir scratch;
    const std::string log = scratch.file("log");
    const std::string other = scratch.file("other");
    const std::string contents = "error " + copy_full + "\n";
    write_file(other, contents);
    const std::string refused_log =
        "snag-code: cannot read " + log + ": input file is output file\n";
    const std::string refused_input =
        "snag-code: cannot read the standard input: input file is output file\n";
    const struct {
        const char *what; // as the shell says it
        std::vector<std::string> inputs;
        int input_flags;  // standard input opened on the log, unless -1
        int output_flags; // standard output opened on the log; -1: the standard input's descriptor
        std::string err;
    } cases[] = {
        {"--annotate log >> log", {log}, -1, O_WRONLY | O_APPEND, refused_log},
        {"--annotate log 1<> log", {log}, -1, O_RDWR, refused_log},
        {"--annotate other log >> log", {other, log}, -1, O_WRONLY | O_APPEND, refused_log},
        {"--annotate < log >> log", {}, O_RDONLY, O_WRONLY | O_APPEND, refused_input},
        {"--annotate - <> log >&0", {"-"}, O_RDWR, -1, refused_input},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        write_file(log, contents);
        snag_test::child_options options;
        options.environment = {"SNAG_ERRORS_PATH"};
        options.before_exec = [&log, &c] {
            // A copy that did read its output ends at this size, not the disk's.
            const rlimit most{1 << 20, 1 << 20};
            if (setrlimit(RLIMIT_FSIZE, &most) != 0) {
                _exit(125);
            }
            if (c.input_flags != -1) {
                const int in = open(log.c_str(), c.input_flags);
                if (in < 0 || dup2(in, STDIN_FILENO) < 0) {
                    _exit(125);
                }
            }
            const int out = c.output_flags == -1 ? STDIN_FILENO : open(log.c_str(), c.output_flags);
            if (out < 0 || dup2(out, STDOUT_FILENO) < 0) {
                _exit(125);
            }
        };
        std::vector<std::string> arguments = annotating({"--annotate"});
        arguments.insert(arguments.end(), c.inputs.begin(), c.inputs.end());
        const auto run =
            snag_test::run_tool(snag_test::tool_command(SNAG_CODE), arguments, options);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, c.err);
        const std::string after = snag_test::contents_of(log);
        EXPECT_TRUE(after == contents) << "the log has grown to " << after.size() << " bytes";
    }
}

// snag-code --annotate run with input as its standard input and its output
// going to output, with its peak memory.
snag_test::child_end annotated(const std::string &input, const std::string &output) {
    snag_test::child_options options;
    options.environment = {"SNAG_ERRORS_PATH"};
    options.before_exec = [&input, &output] {
        const int in = open(input.c_str(), O_RDONLY);
        const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || dup2(in, STDIN_FILENO) < 0 || dup2(out, STDOUT_FILENO) < 0) {
            _exit(125);
        }
        alarm(60);
    };
    return snag_test::wait_measured(
        snag_test::spawn(snag_test::tool_command(SNAG_CODE), annotating({"--annotate"}), options));
}

// A line of 16 MB without a line end passes through in the memory that a
// short one takes (a filter that held the line would take 16 MB more).
TEST(SnagCodeAnnotate, PassesALongLineInConstantMemory) {
    constexpr long most_growth_kilobytes = 4 << 10;
    const snag_test::scratch_dir scratch;
    const auto line = [] {
        constexpr std::size_t line_size = 16 << 20;
        std::string middle;
        while (middle.size() < line_size) {
            middle += "pad 12345 ";
        }
        return std::pair{copy_full + " " + middle + copy_full,
                         copy_full + full_note + " " + middle + copy_full + full_note};
    };
    {
        const std::string in = line().first;
        write_file(scratch.file("long"), in);
        write_file(scratch.file("short"), in.substr(0, 1000));
    }
    // The child starts as a copy of this process: the copy must not hold the
    // line either, since its peak counts as the child's.
    const auto short_line = annotated(scratch.file("short"), scratch.file("out"));
    EXPECT_EQ(short_line.status, 0);
    const auto long_line = annotated(scratch.file("long"), scratch.file("out"));
    EXPECT_EQ(long_line.status, 0);
    EXPECT_LT(long_line.peak_kib - short_line.peak_kib, most_growth_kilobytes)
        << "short line: " << short_line.peak_kib << " KiB, long line: " << long_line.peak_kib
        << " KiB";
    EXPECT_TRUE(snag_test::contents_of(scratch.file("out")) == line().second);
}

} // namespace

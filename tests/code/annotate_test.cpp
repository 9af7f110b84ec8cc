// SPDX-License-Identifier: MIT
// snag-code --annotate as a filter: every byte of its input comes out as it
// went in, with an explanation right after each code of a known table, and
// nothing waits for more input or grows with it.
#include "code_run.h"
#include "json.h"
#include "pseudo_terminal.h"
#include "scratch_dir.h"
#include "table_base.h"

#include <snag.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace snag_code_test;
using snag_test::write_file;

const std::string copy_errors = SNAG_CODE_EXAMPLES "/copy.errors";
const std::string disk_errors = SNAG_CODE_GOLDEN "/disk.errors";
const std::string zlog_errors = SNAG_CODE_FIXTURES "/annotate/zlog.errors";
const std::string shared = SNAG_CODE_FIXTURES "/shared";

const error_code copy_base = snag_test::base_of("copy");
const error_code disk_base = snag_test::base_of("disk");
const error_code zlog_base = snag_test::base_of("zlog");

const std::string copy_full = std::to_string(copy_base);
const std::string full_note = " [copy COPY_DISK_FULL: Disk full]";
const std::string ready_note = " [copy COPY_NOT_READY: Device not ready]";

std::vector<std::string> annotating(const std::vector<std::string> &more) {
    std::vector<std::string> arguments = {"-f", copy_errors, "-f", disk_errors, "-f", zlog_errors};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

struct line_case {
    const char *what;
    std::string in;
    std::string out;
};

std::vector<line_case> line_cases() {
    using namespace std::string_literals;
    const std::string zlog_negative = std::to_string(zlog_base - (error_code{1} << 32));
    const std::string zz = std::to_string(snag_test::base_of("zz") + 3);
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

TEST(SnagCodeAnnotate, ExplainsCodesWhereTheyStandAndCopiesTheRest) {
    const snag_test::scratch_dir scratch;
    std::string all_in;
    std::string all_out;
    for (const line_case &c : line_cases()) {
        SCOPED_TRACE(c.what);
        write_file(scratch.file("log"), c.in);
        const auto run = run_code(annotating({"--annotate", scratch.file("log")}));
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out, c.out);
        if (!c.in.empty() && c.in.back() == '\n') {
            all_in += c.in;
            all_out += c.out;
        }
    }
    // All of them in one input, from standard input, as from a file.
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
         {std::vector<std::string>{}, std::vector<std::string>{"-"}}) {
        std::vector<std::string> arguments = annotating({"--annotate"});
        arguments.insert(arguments.end(), inputs.begin(), inputs.end());
        const auto run =
            snag_test::run_tool(snag_test::tool_command(SNAG_CODE), arguments, from_file);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, all_out);
    }
    const auto twice = run_code(annotating({"--annotate", all_path, all_path}));
    EXPECT_EQ(twice.out, all_out + all_out);
}

} // namespace

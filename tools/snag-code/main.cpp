// SPDX-License-Identifier: MIT
// snag-code: what an error code means, from the descriptions of its table or
// the C library. See snag-code(1).
#include "command_line.h"
#include "modes.h"
#include "shown.h"
#include "standard_output.h"

#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace {

using namespace snag_tools;

const program_help help = {
    "snag-code",
    "snag-code [OPTION]... CODE...\n"
    "snag-code [OPTION]... --search WORD...\n"
    "snag-code [OPTION]... --check\n"
    "snag-code [OPTION]... --name=TABLE\n"
    "snag-code [OPTION]... --annotate [FILE]...",
    "Explains error codes (decimal, 0x hexadecimal, negative): code, table, offset,\n"
    "symbolic name and text, one line each, from the descriptions of the processes,\n"
    "binaries, files and directories given, of the directories in SNAG_ERRORS_PATH\n"
    "and of the installed tables. --annotate copies the files (or standard input)\n"
    "and puts each code's explanation right after it.\n",
    SNAG_TOOL_VERSION,
};

// A process ID: a positive decimal number.
pid_t pid_of(std::string_view text) {
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), pid);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || pid <= 0) {
        throw usage_error{"invalid process ID " + quoted(text)};
    }
    return pid;
}

// The command line, or nothing when it asked for the help or the version,
// which are printed.
std::optional<command_line> options_of(int argc, char **argv) {
    command_line options;
    // A mode option: at most one a command line.
    const auto mode = [&](query_mode chosen, const char *option) {
        return [&options, chosen, option](const std::string &) {
            if (options.mode != query_mode::codes && options.mode_option != option) {
                throw usage_error{options.mode_option + " and " + option + " do not go together"};
            }
            options.mode = chosen;
            options.mode_option = option;
        };
    };
    const command_option table[] = {
        {"file", 'f', "FILE", "read the description in FILE (a .errors file)",
         [&](const std::string &file) {
             options.sources.push_back({given_file_name("-f", file), false, false});
         }},
        {"directory", 'd', "DIR", "read every description (*.errors) in DIR",
         [&](const std::string &dir) {
             options.sources.push_back({given_file_name("-d", dir), true, false});
         }},
        {"binary", 0, "FILE", "read the descriptions recorded in the ELF binary FILE",
         [&](const std::string &file) {
             options.binaries.push_back(given_file_name("--binary", file));
         }},
        {"pid", 0, "PID", "read those recorded in the binaries of process PID",
         [&](const std::string &pid) { options.processes.push_back(pid_of(pid)); }},
        {"json", 0, nullptr, "print a JSON object a line, not tab-separated fields",
         [&](const std::string &) { options.json = true; }},
        {"explain", 'x', nullptr, "show each code's help text after its line",
         [&](const std::string &) { options.help = true; }},
        {"search", 0, nullptr, "list the codes whose name, text or help holds each WORD",
         mode(query_mode::search, "--search")},
        {"check", 0, nullptr, "list the known tables that share an identity",
         mode(query_mode::check, "--check")},
        {"name", 0, "TABLE", "give TABLE's base, and the known tables of its identity",
         [&](const std::string &name) {
             mode(query_mode::name, "--name")(name);
             if (options.table_name) {
                 throw usage_error{"--name " + shown_piece(*options.table_name) + " and --name " +
                                   shown_piece(name) + " do not go together"};
             }
             options.table_name = name;
         }},
        {"annotate", 0, nullptr, "copy each FILE (or standard input), explaining its codes",
         mode(query_mode::annotate, "--annotate")},
    };
    const command_line_syntax syntax{
        help, table, [&](const std::string &argument) { options.arguments.push_back(argument); },
        true};
    if (parse_command_line(argc, argv, syntax)) {
        return std::nullopt;
    }
    switch (options.mode) {
    case query_mode::codes:
        if (options.arguments.empty()) {
            throw usage_error{"no code"};
        }
        break;
    case query_mode::search:
        if (options.arguments.empty()) {
            throw usage_error{"--search needs a word"};
        }
        break;
    case query_mode::annotate: // no file: standard input
        for (const std::string &file : options.arguments) {
            given_file_name("--annotate", file);
        }
        break;
    case query_mode::check:
    case query_mode::name:
        if (!options.arguments.empty()) {
            throw usage_error{options.mode_option + " takes no code or word"};
        }
        break;
    }
    return options;
}

int run_command_line(int argc, char **argv) {
    try {
        const std::optional<command_line> options = options_of(argc, argv);
        return options ? run(*options) : 0;
    } catch (const tool_error &error) {
        const std::string text = error.text("snag-code");
        std::fwrite(text.data(), 1, text.size(), stderr);
        return error.status();
    }
}

} // namespace

int main(int argc, char **argv) {
    const int status = run_command_line(argc, argv);
    return standard_output_written("snag-code") ? status : exit_bad_input;
}

// SPDX-License-Identifier: MIT
// snag-code: what an error code means, from the descriptions of its table or
// the C library. See snag-code(1).
#include "binary_sources.h"
#include "catalogue.h"
#include "elf_records.h"
#include "explanation.h"
#include "output.h"
#include "process_binaries.h"
#include "read_file.h"
#include "shown.h"
#include "table_name.h"

#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

using namespace snag_tools;

constexpr int exit_unexplained = 1; // some code has neither a description nor a system name
constexpr int exit_usage = 2;       // the command line, or a description, is wrong

constexpr const char usage[] =
    "usage: snag-code [SOURCE]... [--json] CODE...\n"
    "       snag-code [SOURCE]... [--json] --search WORD...\n"
    "       snag-code [--json] --name NAME\n"
    "       snag-code --version\n"
    "Explains error codes (decimal, 0x hexadecimal, negative): code, table, offset,\n"
    "symbolic name and text, one line each, from the descriptions that a SOURCE\n"
    "gives, of the folders in SNAG_ERRORS_PATH and of the installed tables.\n"
    "A SOURCE is -f FILE.errors, -d DIR, --binary FILE... (the descriptions recorded\n"
    "in executables and shared libraries) or --pid PID (those of a running process).\n";

struct usage_error {
    std::string what;
};

// Bad input that is not a matter of usage: said without the usage text.
struct input_error {
    std::string what;
};

enum class query_mode { codes, name, search };

// One place where descriptions come from, in the order given.
struct description_source {
    std::string path;
    bool directory;
    bool may_be_missing;
};

struct command_line {
    query_mode mode = query_mode::codes;
    std::vector<description_source> sources;
    std::vector<std::string> binaries;  // read before every other source
    std::vector<pid_t> processes;       // and these before the binaries
    std::vector<std::string> arguments; // codes, words, or the name
    bool json = false;
    bool help = false;
    bool version = false;
};

bool looks_like_code(std::string_view argument) {
    const std::string_view digits = argument.substr(argument.front() == '-' ? 1 : 0);
    return !digits.empty() && digits.front() >= '0' && digits.front() <= '9';
}

// A process ID: a positive decimal number.
pid_t pid_of(std::string_view text) {
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), pid);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || pid <= 0) {
        throw usage_error{"invalid process ID " + quoted(text)};
    }
    return pid;
}

command_line options_of(int argc, char **argv) {
    command_line options;
    bool options_ended = false;
    bool reading_binaries = false; // after --binary, until an option or a code
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        const auto value = [&]() -> std::string {
            if (i + 1 == argc) {
                throw usage_error{std::string(argument) + " needs a value"};
            }
            return argv[++i];
        };
        const bool positional = options_ended || argument.empty() || argument.front() != '-' ||
                                looks_like_code(argument);
        if (reading_binaries && positional && !looks_like_code(argument)) {
            options.binaries.emplace_back(argument);
            continue;
        }
        if (reading_binaries && options.binaries.empty()) {
            throw usage_error{"--binary needs a file"};
        }
        reading_binaries = false;
        if (positional) {
            options.arguments.emplace_back(argument);
        } else if (argument == "--") {
            options_ended = true;
        } else if (argument == "-h" || argument == "--help") {
            options.help = true;
            return options;
        } else if (argument == "--version") {
            options.version = true;
            return options;
        } else if (argument == "-f") {
            options.sources.push_back({value(), false, false});
        } else if (argument == "-d") {
            options.sources.push_back({value(), true, false});
        } else if (argument == "--binary") {
            reading_binaries = true;
        } else if (argument == "--pid") {
            options.processes.push_back(pid_of(value()));
        } else if (argument == "--json") {
            options.json = true;
        } else if (argument == "--name") {
            options.mode = query_mode::name;
        } else if (argument == "--search") {
            options.mode = query_mode::search;
        } else {
            throw usage_error{"unknown option " + shown(argument)};
        }
    }
    if (reading_binaries && options.binaries.empty()) {
        throw usage_error{"--binary needs a file"};
    }
    if (options.mode == query_mode::name && options.arguments.size() != 1) {
        throw usage_error{"--name takes one table name"};
    }
    if (options.arguments.empty()) {
        throw usage_error{options.mode == query_mode::search ? "--search needs a word" : "no code"};
    }
    return options;
}

// Decimal or 0x hexadecimal, either with a minus sign; hexadecimal takes any
// 64-bit pattern, so 0xFFFFFFFFFFFFFFFF is -1.
std::optional<error_code> code_of(std::string_view text) {
    const bool negative = !text.empty() && text.front() == '-';
    std::string_view digits = text.substr(negative ? 1 : 0);
    const bool hexadecimal =
        digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X');
    if (hexadecimal) {
        digits.remove_prefix(2);
    }
    unsigned long long magnitude = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(),
                                              magnitude, hexadecimal ? 16 : 10);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    if (!hexadecimal &&
        magnitude > static_cast<unsigned long long>(INT64_MAX) + (negative ? 1 : 0)) {
        return std::nullopt;
    }
    const unsigned long long bits = negative ? 0ULL - magnitude : magnitude;
    return static_cast<error_code>(bits);
}

// Where the installed descriptions are: beside this program's prefix, found
// from the program's own path, so that a moved prefix still finds its own.
std::optional<std::string> installed_tables() {
    const std::string tables = SNAG_CODE_INSTALLED_TABLES;
    if (!tables.empty() && tables.front() == '/') {
        return tables;
    }
    std::string self(PATH_MAX, '\0');
    const ssize_t length = readlink("/proc/self/exe", self.data(), self.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= self.size()) {
        return std::nullopt;
    }
    self.resize(static_cast<std::size_t>(length));
    return self.substr(0, self.rfind('/') + 1) + tables;
}

std::vector<description_source> every_source(const command_line &options) {
    std::vector<description_source> sources = options.sources;
    if (const char *path = std::getenv("SNAG_ERRORS_PATH")) {
        std::string_view rest = path;
        while (!rest.empty()) {
            const std::size_t colon = rest.find(':');
            const std::string_view dir = rest.substr(0, colon);
            if (!dir.empty()) {
                sources.push_back({std::string(dir), true, true});
            }
            rest.remove_prefix(colon == std::string_view::npos ? rest.size() : colon + 1);
        }
    }
    if (const auto installed = installed_tables()) {
        sources.push_back({*installed, true, true});
    }
    return sources;
}

void print(FILE *stream, const std::string &text) {
    std::fwrite(text.data(), 1, text.size(), stream);
}

int explain_name(const command_line &options) {
    const std::string &name = options.arguments.front();
    if (const auto problem = table_name_problem(name)) {
        throw input_error{*problem};
    }
    const error_code base = base_of_name(name);
    print(stdout, options.json ? base_json_line(name, base) : base_tab_line(name, base));
    return 0;
}

int run(const command_line &options) {
    if (options.mode == query_mode::name) {
        return explain_name(options);
    }
    std::vector<error_code> codes;
    if (options.mode == query_mode::codes) {
        for (const std::string &argument : options.arguments) {
            const auto code = code_of(argument);
            if (!code) {
                throw usage_error{"invalid code " + quoted(argument)};
            }
            codes.push_back(*code);
        }
    }

    if ((!options.binaries.empty() || !options.processes.empty()) && !reads_binaries) {
        throw input_error{"this snag-code was built without libelf: --binary and --pid read "
                          "no binaries"};
    }
    table_catalogue catalogue;
    std::vector<std::string> warnings;
    try {
        for (const pid_t pid : options.processes) {
            add_process(catalogue, pid, warnings);
        }
        for (const std::string &binary : options.binaries) {
            add_binary(catalogue, binary, warnings);
        }
        for (const description_source &source : every_source(options)) {
            if (source.directory) {
                catalogue.add_directory(source.path, source.may_be_missing);
            } else {
                catalogue.add_file(source.path);
            }
        }
    } catch (const read_error &error) {
        print(stderr, std::string("snag-code: ") + error.what() + "\n");
        return exit_usage;
    } catch (const description_file_error &error) {
        print(stderr, std::string(error.what()) + "\n");
        return exit_usage;
    } catch (const binary_error &error) {
        print(stderr, std::string("snag-code: ") + error.what() + "\n");
        return exit_usage;
    } catch (const process_error &error) {
        print(stderr, std::string("snag-code: ") + error.what() + "\n");
        return exit_usage;
    }
    warnings.insert(warnings.end(), catalogue.warnings().begin(), catalogue.warnings().end());
    for (const std::string &warning : warnings) {
        print(stderr, "snag-code: warning: " + warning + "\n");
    }

    std::vector<code_explanation> explanations;
    if (options.mode == query_mode::search) {
        explanations = search(options.arguments, catalogue);
    } else {
        for (const error_code code : codes) {
            explanations.push_back(explain(code, catalogue));
        }
    }
    bool all_explained = options.mode != query_mode::search || !explanations.empty();
    for (const code_explanation &explanation : explanations) {
        print(stdout, options.json ? json_line(explanation) : tab_line(explanation));
        all_explained = all_explained && explanation.explained;
    }
    return all_explained ? 0 : exit_unexplained;
}

} // namespace

int main(int argc, char **argv) {
    try {
        const command_line options = options_of(argc, argv);
        if (options.help) {
            std::fputs(usage, stdout);
            return 0;
        }
        if (options.version) {
            std::fputs("snag-code " SNAG_TOOL_VERSION "\n", stdout);
            return 0;
        }
        return run(options);
    } catch (const usage_error &error) {
        print(stderr, "snag-code: " + error.what + "\n" + usage);
        return exit_usage;
    } catch (const input_error &error) {
        print(stderr, "snag-code: " + error.what + "\n");
        return exit_usage;
    }
}

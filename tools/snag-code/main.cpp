// SPDX-License-Identifier: MIT
// snag-code: what an error code means, from the descriptions of its table or
// the C library. See snag-code(1).
#include "binary_sources.h"
#include "catalogue.h"
#include "codes.h"
#include "command_line.h"
#include "elf_records.h"
#include "explanation.h"
#include "hex.h"
#include "output.h"
#include "process_binaries.h"
#include "read_file.h"
#include "shown.h"
#include "standard_output.h"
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
constexpr int exit_shared = 1;      // --check: some tables share an identity
// As snag-gen's: 2 for the same bad input, in both tools.
constexpr int exit_usage = 2; // the command line, or a description, is wrong or unreadable

constexpr const char usage[] =
    "usage: snag-code [SOURCE]... [--json] CODE...\n"
    "       snag-code [SOURCE]... [--json] --search WORD...\n"
    "       snag-code [SOURCE]... [--json] --check\n"
    "       snag-code [SOURCE]... [--json] --name NAME\n"
    "       snag-code --version\n"
    "Explains error codes (decimal, 0x hexadecimal, negative): code, table, offset,\n"
    "symbolic name and text, one line each, from the descriptions that a SOURCE\n"
    "gives, of the folders in SNAG_ERRORS_PATH and of the installed tables. A SOURCE\n"
    "is -f FILE.errors, -d DIR, --binary FILE... (the descriptions recorded in\n"
    "executables and shared libraries) or --pid PID (those of a running process).\n"
    "--check lists the tables among them that share an identity, which the library\n"
    "cannot tell apart; --name gives a name's base and the known tables that it\n"
    "would share with.\n";

// Bad input that is not a matter of usage: said without the usage text.
struct input_error {
    std::string what;
};

enum class query_mode { codes, name, search, check };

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
        } else if (argument == "--check") {
            options.mode = query_mode::check;
        } else {
            throw usage_error{"unknown option " + shown_piece(argument)};
        }
    }
    if (reading_binaries && options.binaries.empty()) {
        throw usage_error{"--binary needs a file"};
    }
    if (options.mode == query_mode::name && options.arguments.size() != 1) {
        throw usage_error{"--name takes one table name"};
    }
    if (options.mode == query_mode::check) {
        if (!options.arguments.empty()) {
            throw usage_error{"--check takes no code or word"};
        }
        return options;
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

// The base of a name, and a warning for each known table that a table of
// that name could not be told apart from.
int explain_name(const command_line &options, const table_catalogue &catalogue) {
    const std::string &name = options.arguments.front();
    const error_code base = snag_internal::base_of_name(name);
    print(stdout, options.json ? base_json_line(name, base) : base_tab_line(name, base));
    for (const known_table *known : catalogue.tables_of(base)) {
        print(stderr,
              "snag-code: warning: " +
                  (known->description.base == base
                       ? "table " + name + " is described already in " + shown(known->file)
                       : "table " + known->description.table + " (" + shown(known->file) +
                             ") shares the identity " + hex(snag_internal::identity_of(base)) +
                             " of " + name + ", so the library cannot tell them apart") +
                  "\n");
    }
    return 0;
}

int list_shared_identities(const command_line &options, const table_catalogue &catalogue) {
    const auto shared = catalogue.shared_identities();
    for (const std::vector<const known_table *> &tables : shared) {
        const error_code identity = snag_internal::identity_of(tables.front()->description.base);
        for (const known_table *known : tables) {
            print(stdout, options.json ? shared_json_line(identity, *known)
                                       : shared_tab_line(identity, *known));
        }
    }
    return shared.empty() ? 0 : exit_shared;
}

int run(const command_line &options) {
    if (options.mode == query_mode::name) {
        if (const auto problem = table_name_problem(options.arguments.front())) {
            throw input_error{*problem};
        }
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
    if (options.mode == query_mode::name) {
        return explain_name(options, catalogue);
    }
    warnings.insert(warnings.end(), catalogue.warnings().begin(), catalogue.warnings().end());
    for (const std::string &warning : warnings) {
        print(stderr, "snag-code: warning: " + warning + "\n");
    }
    if (options.mode == query_mode::check) {
        return list_shared_identities(options, catalogue);
    }
    for (const std::string &warning : catalogue.shared_identity_warnings()) {
        print(stderr, "snag-code: warning: " + warning + "\n");
    }

    // A code is explained when one of the tables of its identity explains it.
    std::vector<std::vector<code_explanation>> explanations;
    if (options.mode == query_mode::search) {
        for (code_explanation &found : search(options.arguments, catalogue)) {
            explanations.push_back({std::move(found)});
        }
    } else {
        for (const error_code code : codes) {
            explanations.push_back(explain(code, catalogue));
        }
    }
    bool all_explained = options.mode != query_mode::search || !explanations.empty();
    for (const std::vector<code_explanation> &of_code : explanations) {
        bool explained = false;
        for (const code_explanation &explanation : of_code) {
            print(stdout, options.json ? json_line(explanation) : tab_line(explanation));
            explained = explained || explanation.explained;
        }
        all_explained = all_explained && explained;
    }
    return all_explained ? 0 : exit_unexplained;
}

int run_command_line(int argc, char **argv) {
    try {
        const command_line options = options_of(argc, argv);
        const bool answered = printed_help_or_version(options.help, options.version, "snag-code",
                                                      SNAG_TOOL_VERSION, usage);
        return answered ? 0 : run(options);
    } catch (const usage_error &error) {
        print(stderr, "snag-code: " + error.what + "\n" + usage);
        return exit_usage;
    } catch (const input_error &error) {
        print(stderr, "snag-code: " + error.what + "\n");
        return exit_usage;
    }
}

} // namespace

int main(int argc, char **argv) {
    const int status = run_command_line(argc, argv);
    return standard_output_written("snag-code") ? status : exit_usage;
}

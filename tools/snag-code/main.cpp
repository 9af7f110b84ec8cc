// SPDX-License-Identifier: MIT
// snag-code: what an error code means, from the descriptions of its table or
// the C library. See snag-code(1).
#include "annotate.h"
#include "binary_sources.h"
#include "catalogue.h"
#include "codes.h"
#include "command_line.h"
#include "elf_records.h"
#include "explanation.h"
#include "hex.h"
#include "number_scanner.h"
#include "output.h"
#include "process_binaries.h"
#include "read_file.h"
#include "records_in_child.h"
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

// Bad input that is not a matter of usage: said without the pointer to --help.
struct input_error {
    std::string what;
};

// What the command line asks for; the arguments are codes unless a mode
// option says otherwise. A new mode is a value here, its line in the table
// of options_of (made by mode()), its case in the checks after parsing, and
// its branch in run().
enum class query_mode { codes, name, search, check, annotate };

// One place where descriptions come from, in the order given.
struct description_source {
    std::string path;
    bool directory;
    bool may_be_missing;
};

struct command_line {
    query_mode mode = query_mode::codes;
    std::string mode_option; // the option that chose the mode, for diagnostics
    std::vector<description_source> sources;
    std::vector<std::string> binaries;     // read before every other source
    std::vector<pid_t> processes;          // and these before the binaries
    std::vector<std::string> arguments;    // codes, words or files
    std::optional<std::string> table_name; // of --name
    bool json = false;
    bool help = false; // -x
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

// A code as --annotate finds them in a text (see number_scanner.h): decimal
// or 0x hexadecimal, either with a minus sign, of at most max_digits digits;
// hexadecimal takes any 64-bit pattern, so 0xFFFFFFFFFFFFFFFF is -1.
std::optional<error_code> code_of(std::string_view text) {
    number_scanner scanner(text, lookbehind{}, true);
    const std::optional<number_token> number = scanner.next();
    if (!number || number->begin != 0 || number->end != text.size()) {
        return std::nullopt;
    }
    return number->value;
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

// The directories of SNAG_ERRORS_PATH and of the installed descriptions, read
// after the sources of the command line.
std::vector<description_source> search_path() {
    std::vector<description_source> sources;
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

void add_sources(table_catalogue &catalogue, const std::vector<description_source> &sources) {
    for (const description_source &source : sources) {
        if (source.directory) {
            catalogue.add_directory(source.path, source.may_be_missing);
        } else {
            catalogue.add_file(source.path);
        }
    }
}

void print(FILE *stream, const std::string &text) {
    std::fwrite(text.data(), 1, text.size(), stream);
}

// The base of a name, and a warning for each known table that a table of
// that name could not be told apart from. The first given_tables of the
// catalogue come from the command line: a description of the very table
// named there is the one the name is asked for, and no other.
int explain_name(const command_line &options, const table_catalogue &catalogue,
                 std::size_t given_tables) {
    const std::string &name = *options.table_name;
    const error_code base = snag_internal::base_of_name(name);
    print(stdout, options.json ? base_json_line(name, base) : base_tab_line(name, base));
    for (const known_table *known : catalogue.tables_of(base)) {
        const bool same_table = known->description.base == base;
        if (same_table && known < catalogue.tables().data() + given_tables) {
            continue;
        }
        print(stderr,
              "snag-code: warning: " +
                  (same_table
                       ? "table " + name + " is described already in " + shown_file(known->file)
                       : "table " + known->description.table + " (" + shown_file(known->file) +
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
        if (const auto problem = table_name_problem(*options.table_name)) {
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
    std::size_t given_tables = 0; // those of the command line, read first
    std::vector<std::string> warnings;
    try {
        for (const pid_t pid : options.processes) {
            add_process(catalogue, pid, warnings);
        }
        for (const std::string &binary : options.binaries) {
            add_binary(catalogue, binary, warnings);
        }
        add_sources(catalogue, options.sources);
        given_tables = catalogue.tables().size();
        add_sources(catalogue, search_path());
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
    } catch (const reader_error &error) {
        print(stderr, std::string("snag-code: ") + error.what() + "\n");
        return exit_usage;
    }
    if (options.mode == query_mode::name) {
        return explain_name(options, catalogue, given_tables);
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
    if (options.mode == query_mode::annotate) {
        return annotate(options.arguments, catalogue, options.json, options.help);
    }
    for (const std::string &warning : borrowed_identity_warnings(codes, catalogue)) {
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
            print(stdout, options.json ? json_line(explanation, options.help)
                                       : tab_line(explanation) +
                                             (options.help ? help_block(explanation, "    ") : ""));
            explained = explained || explanation.explained;
        }
        all_explained = all_explained && explained;
    }
    return all_explained ? 0 : exit_unexplained;
}

int run_command_line(int argc, char **argv) {
    try {
        const std::optional<command_line> options = options_of(argc, argv);
        return options ? run(*options) : 0;
    } catch (const usage_error &error) {
        print(stderr, usage_error_text("snag-code", error));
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

// SPDX-License-Identifier: MIT
#include "modes.h"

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
#include "shown.h"
#include "table_name.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <unistd.h>

namespace snag_tools {

namespace {

constexpr int exit_unexplained = 1; // some code has neither a description nor a system name
constexpr int exit_shared = 1;      // --check: some tables share an identity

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

} // namespace

int run(const command_line &options) {
    if (options.mode == query_mode::name) {
        if (const auto problem = table_name_problem(*options.table_name)) {
            throw tool_error(*problem);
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
        throw tool_error("this snag-code was built without libelf: --binary and --pid read "
                         "no binaries");
    }
    table_catalogue catalogue;
    std::vector<std::string> warnings;
    for (const pid_t pid : options.processes) {
        add_process(catalogue, pid, warnings);
    }
    for (const std::string &binary : options.binaries) {
        add_binary(catalogue, binary, warnings);
    }
    add_sources(catalogue, options.sources);
    const std::size_t given_tables = catalogue.tables().size(); // those of the command line
    add_sources(catalogue, search_path());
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

} // namespace snag_tools

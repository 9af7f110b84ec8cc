// SPDX-License-Identifier: MIT
#include "command_line.h"

#include "shown.h"

#include <algorithm>
#include <cstdio>
#include <getopt.h>
#include <string_view>
#include <vector>

namespace snag_tools {

namespace {

// getopt_long's code for an option without a letter: above every byte.
constexpr int first_long_only_code = 256;

enum class answer { none, help, version };

// The tool's options, then --help and --version, which every tool takes.
struct option_table {
    std::vector<command_option> options;
    answer answered = answer::none;

    explicit option_table(std::span<const command_option> tool_options)
        : options(tool_options.begin(), tool_options.end()) {
        options.push_back({"help", 'h', nullptr, "print this help and exit",
                           [this](const std::string &) { answered = answer::help; }});
        options.push_back({"version", 0, nullptr, "print the version and exit",
                           [this](const std::string &) { answered = answer::version; }});
    }

    int code_of(std::size_t index) const {
        const char letter = options[index].letter;
        return letter != 0 ? static_cast<unsigned char>(letter)
                           : first_long_only_code + static_cast<int>(index);
    }

    const command_option *by_code(int code) const {
        for (std::size_t i = 0; i < options.size(); ++i) {
            if (code_of(i) == code) {
                return &options[i];
            }
        }
        return nullptr;
    }

    // "-" first: arguments come back in order, as code 1; ":" then: a
    // missing value comes back as ':', and getopt_long prints nothing.
    std::string short_options() const {
        std::string text = "-:";
        for (const command_option &option : options) {
            if (option.letter != 0) {
                text += option.letter;
                if (option.value != nullptr) {
                    text += ':';
                }
            }
        }
        return text;
    }

    std::vector<option> long_options() const {
        std::vector<option> table;
        for (std::size_t i = 0; i < options.size(); ++i) {
            table.push_back({options[i].name,
                             options[i].value != nullptr ? required_argument : no_argument, nullptr,
                             code_of(i)});
        }
        table.push_back({nullptr, 0, nullptr, 0});
        return table;
    }

    // The long names that begin with what was given.
    std::vector<std::string> completions_of(std::string_view given) const {
        std::vector<std::string> names;
        for (const command_option &option : options) {
            if (std::string_view(option.name).substr(0, given.size()) == given) {
                names.push_back(std::string("--") + option.name);
            }
        }
        return names;
    }
};

bool is_negative_number(const char *argument) {
    return argument[0] == '-' && argument[1] >= '0' && argument[1] <= '9';
}

// The name of the option that the argument given spells, as given.
std::string long_name_given(std::string_view argument) {
    return std::string(argument.substr(0, argument.find('=')));
}

// What getopt_long refused, said in a usage_error. element is the argument
// that it was reading when it began, if it was at the start of one.
usage_error refusal(const option_table &table, int result, const char *element) {
    const bool long_option = element != nullptr && std::string_view(element).starts_with("--");
    const command_option *option = table.by_code(optopt);
    std::string name;
    if (long_option) {
        name = long_name_given(element);
    } else {
        name = std::string("-") + static_cast<char>(optopt);
    }
    if (result == ':') {
        if (long_option && option != nullptr) {
            name = std::string("--") + option->name;
        }
        return {name + " needs a value"};
    }
    if (long_option && option != nullptr) {
        return {std::string("--") + option->name + " takes no value"};
    }
    if (long_option) {
        const std::vector<std::string> candidates =
            table.completions_of(std::string_view(name).substr(2));
        if (candidates.size() > 1) {
            std::string list;
            for (const std::string &candidate : candidates) {
                list += (list.empty() ? "" : ", ") + candidate;
            }
            return {"option " + shown_piece(name) + " is ambiguous: " + list};
        }
    }
    return {"unknown option " + shown_piece(name)};
}

std::string option_column(const command_option &option) {
    std::string column = option.letter != 0 ? std::string("  -") + option.letter + ", " : "      ";
    column += std::string("--") + option.name;
    if (option.value != nullptr) {
        column += std::string("=") + option.value;
    }
    return column;
}

} // namespace

bool parse_command_line(int argc, char **argv, const command_line_syntax &syntax) {
    option_table table(syntax.options);
    const std::string short_options = table.short_options();
    const std::vector<option> long_options = table.long_options();
    opterr = 0;
    optind = 0; // starts getopt_long afresh
    bool at_element_start = true;
    for (;;) {
        const int element = std::max(optind, 1);
        if (at_element_start && element < argc && syntax.negative_numbers &&
            is_negative_number(argv[element])) {
            syntax.take_argument(argv[element]);
            optind = element + 1;
            continue;
        }
        const int result =
            getopt_long(argc, argv, short_options.c_str(), long_options.data(), nullptr);
        // Within "-ab" getopt_long stays at its argument until its last letter.
        const char *began_at = at_element_start && element < argc ? argv[element] : nullptr;
        at_element_start = optind != element;
        if (result == -1) {
            break;
        }
        if (result == 1) {
            syntax.take_argument(optarg);
            continue;
        }
        const command_option *option = table.by_code(result);
        if (result == '?' || result == ':' || option == nullptr) {
            throw refusal(table, result, began_at);
        }
        option->take(option->value != nullptr ? optarg : "");
        if (table.answered == answer::help) {
            std::fputs(help_text(syntax.help, syntax.options).c_str(), stdout);
            return true;
        }
        if (table.answered == answer::version) {
            std::printf("%s %s\n", syntax.help.program, syntax.help.release);
            return true;
        }
    }
    for (int i = optind; i < argc; ++i) {
        syntax.take_argument(argv[i]);
    }
    return false;
}

std::string help_text(const program_help &help, std::span<const command_option> options) {
    const option_table table(options);
    std::string text;
    std::string_view usage = help.usage;
    for (bool first = true; !usage.empty(); first = false) {
        const std::size_t end = usage.find('\n');
        text += (first ? "Usage: " : "  or:  ") + std::string(usage.substr(0, end)) + "\n";
        usage.remove_prefix(end == std::string_view::npos ? usage.size() : end + 1);
    }
    text += help.summary;
    text += "\n";
    std::size_t width = 0;
    for (const command_option &option : table.options) {
        width = std::max(width, option_column(option).size());
    }
    for (const command_option &option : table.options) {
        std::string column = option_column(option);
        column.resize(width + 2, ' ');
        text += column + option.help + "\n";
    }
    text += std::string("\nFull documentation: man ") + help.program + "\n";
    return text;
}

const std::string &given_file_name(const std::string &what, const std::string &name) {
    if (name.empty()) {
        throw usage_error{what + " needs a file name, not an empty one"};
    }
    return name;
}

std::string usage_error_text(const char *program, const usage_error &error) {
    return std::string(program) + ": " + error.what + "\nTry '" + program + " --help'.\n";
}

} // namespace snag_tools

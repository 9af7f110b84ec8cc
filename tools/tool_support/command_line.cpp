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
    // The tool's own options come first, in the caller's order, then help and version. code_of
    // builds codes from positions here, so the order must not change once long_options has been
    // made.
    std::vector<command_option> options;
    answer answered = answer::none;

    // Both added callbacks hold this table's address, so the table has to stay where it was built:
    // a copy's callbacks would still set answered in the original.
    explicit option_table(std::span<const command_option> tool_options)
        : options(tool_options.begin(), tool_options.end()) {
        options.push_back({"help", 'h', nullptr, "print this help and exit",
                           [this](const std::string &) { answered = answer::help; }});
        options.push_back({"version", 0, nullptr, "print the version and exit",
                           [this](const std::string &) { answered = answer::version; }});
    }

    // The cast to unsigned char keeps a letter above 127 from becoming a negative code, such as
    // the -1 that ends the parse. An option without a letter is told by its position: after three
    // tool options, version is at index 4 and gets 256 + 4 = 260.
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

    // The names are borrowed from options, which must outlive the result. A null flag makes
    // getopt_long return the code from code_of, and the row of zeros marks the end.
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
};

// Only the first character after the dash is tested, so -0x1F passes, while a lone "-" and "-x" do
// not.
bool is_negative_number(const char *argument) {
    return argument[0] == '-' && argument[1] >= '0' && argument[1] <= '9';
}

// What getopt_long refused, said in a usage_error. element is the argument
// that it was reading when it began, if it was at the start of one. Its own
// messages are turned off: they show what was given whole and raw, where a
// message shows at most a piece of it with its control bytes escaped.
usage_error refusal(const option_table &table, int result, const char *element) {
    // A null element means that getopt_long was already inside a group such as -ab, so a letter is
    // at fault.
    const bool long_option = element != nullptr && std::string_view(element).starts_with("--");
    const command_option *option = table.by_code(optopt);
    if (!long_option) {
        const std::string letter = std::string("-") + static_cast<char>(optopt);
        return usage_error(result == ':' ? letter + " needs a value"
                                         : "unknown option " + shown_piece(letter));
    }
    // optopt holds the option's code when the name was recognised but its value was missing or
    // unwanted. For an unknown or ambiguous name it is 0, which is no option's code.
    if (option != nullptr) { // a long name, given in full or shortened
        return usage_error(std::string("--") + option->name +
                           (result == ':' ? " needs a value" : " takes no value"));
    }
    std::string_view given = element + 2;
    given = given.substr(0, given.find('='));
    std::string candidates;
    int count = 0;
    // The prefix match is repeated to tell ambiguous from unknown: with verbose and version in the
    // table, --ve=3 is cut to "ve", matches both and is reported with both names.
    for (const command_option &candidate : table.options) {
        if (std::string_view(candidate.name).starts_with(given)) {
            candidates += (count++ == 0 ? "--" : ", --") + std::string(candidate.name);
        }
    }
    const std::string shown = shown_piece("--" + std::string(given));
    return usage_error(count > 1 ? "option " + shown + " is ambiguous: " + candidates
                                 : "unknown option " + shown);
}

std::string option_column(const command_option &option) {
    // Six spaces stand in for "  -h, ", so that the long names line up.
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
        // This comes before getopt_long, which would read -12 as the letters 1 and 2. A number
        // that is an option's value does not get here, because optind has already moved past it.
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
        // For -ab as argument 1, optind is still 1 after a, so the next round is inside the group;
        // after b it is 2, and a new argument begins.
        at_element_start = optind != element;
        if (result == -1) {
            break;
        }
        if (result == 1) {
            syntax.take_argument(optarg);
            continue;
        }
        const command_option *option = table.by_code(result);
        // getopt_long uses '?' and ':' for its refusals, so neither can serve as an option's
        // letter.
        if (result == '?' || result == ':' || option == nullptr) {
            throw refusal(table, result, began_at);
        }
        // Each option takes effect as it is read, so those before a bad one have already run when
        // the refusal is thrown, and --help wins only over what follows it.
        option->take(option->value != nullptr ? optarg : "");
        if (table.answered == answer::help) {
            // The caller's options are passed, not the table's, since help_text adds help and
            // version itself.
            std::fputs(help_text(syntax.help, syntax.options).c_str(), stdout);
            return true;
        }
        if (table.answered == answer::version) {
            std::printf("%s %s\n", syntax.help.program, syntax.help.release);
            return true;
        }
    }
    // What is left after "--" is taken as it stands, even with a leading dash.
    for (int i = optind; i < argc; ++i) {
        syntax.take_argument(argv[i]);
    }
    return false;
}

std::string help_text(const program_help &help, std::span<const command_option> options) {
    const option_table table(options);
    std::string text;
    std::string_view usage = help.usage;
    // Both prefixes are seven characters wide, so the usage lines align. A final newline adds no
    // empty line.
    for (bool first = true; !usage.empty(); first = false) {
        const std::size_t end = usage.find('\n');
        text += (first ? "Usage: " : "  or:  ") + std::string(usage.substr(0, end)) + "\n";
        usage.remove_prefix(end == std::string_view::npos ? usage.size() : end + 1);
    }
    text += help.summary;
    text += "\n";
    // The widest column is found first, then each is padded to two more: with --version the widest
    // at 15, the descriptions start after 17 characters.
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

// The result is name itself, not a copy, so it is valid only as long as the caller's string.
const std::string &given_file_name(const std::string &what, const std::string &name) {
    if (name.empty()) {
        throw usage_error{what + " needs a file name, not an empty one"};
    }
    return name;
}

} // namespace snag_tools

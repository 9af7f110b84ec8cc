// SPDX-License-Identifier: MIT
// snag-gen: error tables generated from a description file. See snag-gen(1).
#include "command_line.h"
#include "description.h"
#include "file_name.h"
#include "generation.h"
#include "output_files.h"
#include "read_file.h"
#include "shown.h"
#include "standard_output.h"
#include "utf8.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace snag_tools;

// Turns a command line into the generated files of an error table. options_of gathers the
// arguments into a command_line, and run reads and parses the description, makes the text of every
// output in memory, and writes the files last. Failures travel as exceptions: run puts the
// description's file name to a description_error, and run_command_line prints a tool_error to
// standard error and takes the exit status from it. The dates in the outputs come from
// SOURCE_DATE_EPOCH or the release, never from the clock.
const program_help help = {
    "snag-gen",
    "snag-gen [OPTION]... FILE",
    "Writes the error table that the description FILE gives as C: NAME.h and NAME.c\n"
    "(and NAME.hpp with --cxx), NAME being FILE's name without its extension,\n"
    "followed by _errors. NAME.c records the description in the binary for\n"
    "snag-code, unless --no-embed.\n",
    SNAG_TOOL_VERSION,
};

// Filled by options_of and used by run; the initial values stand for options not given. An empty
// name makes stem_of derive one from input. pot and man are both request and path: when unset,
// that output is not made.
struct command_line {
    std::string input;
    std::string output_dir = ".";
    std::string name;
    bool cxx = false;
    bool embed = true;
    std::optional<std::string> pot;
    std::optional<std::string> man;
    template_header_fields template_fields;
};

// A header field of the template must stay one line of printable text, in
// the UTF-8 that the template's header declares.
std::string field_value(std::string_view option, std::string value) {
    if (!is_valid_utf8(value)) {
        throw usage_error{std::string(option) + " is not valid UTF-8"};
    }
    for (const char c : value) {
        // Where char is signed, bytes from 0x80 up would be negative and count as below 0x20, so
        // without the cast every non-ASCII character would be refused.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            throw usage_error{std::string(option) + " holds a control character"};
        }
    }
    return value;
}

// The command line, or nothing when it asked for the help or the version,
// which are printed.
std::optional<command_line> options_of(int argc, char **argv) {
    command_line options;
    bool have_input = false;
    // The handlers store into options and have_input by reference, so nothing is set until
    // parse_command_line runs, and the table must not be used after this function returns.
    const command_option table[] = {
        {"output-directory", 'o', "DIR", "write the files into DIR (default: .)",
         [&](const std::string &dir) { options.output_dir = given_file_name("-o", dir); }},
        {"name", 'n', "NAME", "name the files NAME.h, NAME.c, NAME.hpp",
         [&](const std::string &name) { options.name = name; }},
        {"cxx", 0, nullptr, "also write NAME.hpp, for C++17 and later",
         [&](const std::string &) { options.cxx = true; }},
        {"no-embed", 0, nullptr, "leave the description's record out of NAME.c",
         [&](const std::string &) { options.embed = false; }},
        {"pot", 0, "FILE", "also write a gettext template to FILE",
         [&](const std::string &file) { options.pot = given_file_name("--pot", file); }},
        {"man", 0, "PAGE", "also write a manual page of the table to PAGE",
         [&](const std::string &page) { options.man = given_file_name("--man", page); }},
        {"package", 0, "NAME", "the package named by the template and page",
         [&](const std::string &name) {
             options.template_fields.package = field_value("--package", name);
         }},
        {"package-version", 0, "VERSION", "the version of that package",
         [&](const std::string &version) {
             options.template_fields.package_version = field_value("--package-version", version);
         }},
    };
    const command_line_syntax syntax{help, table, [&](const std::string &argument) {
                                         if (have_input) {
                                             throw usage_error{"more than one description file"};
                                         }
                                         options.input =
                                             given_file_name("the description", argument);
                                         have_input = true;
                                     }};
    // Comes before the checks below, so that asking for the help or the version needs no
    // description file.
    if (parse_command_line(argc, argv, syntax)) {
        return std::nullopt;
    }
    if (!have_input) {
        throw usage_error{"no description file"};
    }
    // Checked only after the whole line is parsed, so that the two options may come in either
    // order.
    if (options.template_fields.package_version && !options.template_fields.package) {
        throw usage_error{"--package-version needs --package"};
    }
    return options;
}

// The stem of the generated files: letters, digits and _ . + -, not
// beginning with . or -, so that it is a plain file name that the generated
// #include can name as it is.
bool is_file_stem(std::string_view name) {
    // The test for an empty name must come first, as front() of an empty view is undefined.
    if (name.empty() || name.front() == '.' || name.front() == '-') {
        return false;
    }
    for (const char c : name) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '+' || c == '-';
        if (!plain) {
            return false;
        }
    }
    return true;
}

// A name given with -n is taken whole or refused, never altered. Otherwise the last extension
// gives way to _errors: disk.et becomes disk_errors, and a.b.et becomes a.b_errors.
std::string stem_of(const command_line &options) {
    if (!options.name.empty()) {
        if (!is_file_stem(options.name)) {
            throw usage_error{"invalid name " + quoted(options.name) + " for the generated files"};
        }
        return options.name;
    }
    std::string stem = file_name_of(options.input);
    const std::size_t dot = stem.rfind('.');
    // A dot in front is no extension: .et stays whole and becomes .et_errors, which is_file_stem
    // then refuses, so the user is told to use -n.
    if (dot != std::string::npos && dot != 0) {
        stem.resize(dot);
    }
    stem += "_errors";
    if (!is_file_stem(stem)) {
        throw usage_error{"cannot name the generated files after " + shown_file(options.input) +
                          "; give a name with -n"};
    }
    return stem;
}

// The file's name as the first-line comments show it: printable ASCII only,
// so that it can neither end a comment nor a line.
std::string shown_source(const std::string &path) {
    std::string name = file_name_of(path);
    // Works byte by byte, so a character of two bytes in UTF-8 becomes two question marks.
    for (char &c : name) {
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) {
            c = '?';
        }
    }
    return name;
}

// The time of a reproducible build, SOURCE_DATE_EPOCH, in UTC, in format;
// nothing when the variable is not set.
std::optional<std::string> build_time(const char *format) {
    const char *epoch = std::getenv("SOURCE_DATE_EPOCH");
    if (epoch == nullptr) {
        return std::nullopt;
    }
    const std::string_view text = epoch;
    // strtoll sets errno when the number overflows but never clears it, so an older error would
    // otherwise be taken for an overflow.
    errno = 0;
    char *end = nullptr;
    const long long seconds = std::strtoll(epoch, &end, 10);
    // strtoll alone would take leading blanks and a sign, such as +5 or -1; these and an empty
    // value are refused here.
    const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
    std::tm utc{};
    const auto time = static_cast<std::time_t>(seconds);
    // gmtime_r stands last so that it runs only on a number that passed; it gives null when the
    // year does not fit. 86400, for example, gives 1970-01-02 in the page's format.
    if (!digits || errno != 0 || *end != '\0' || gmtime_r(&time, &utc) == nullptr) {
        throw tool_error("SOURCE_DATE_EPOCH is not a number of seconds: " + shown_piece(text));
    }
    // The longer of the two formats in use gives 21 characters for a four-digit year. strftime
    // leaves the array's contents unspecified when the result does not fit, so a much longer
    // format needs more room.
    char date[64];
    std::strftime(date, sizeof date, format, &utc);
    return std::string(date);
}

// The page's section: PAGE's extension when it begins with a digit, as in
// copy-errors.3, else 7, the section of conventions and formats.
std::string section_of(const std::string &page) {
    const std::string name = file_name_of(page);
    const std::size_t dot = name.rfind('.');
    // The test against size() covers a name that ends in a dot. page.3x gives 3x, while page.txt,
    // page.0 and .3 all give 7.
    if (dot != std::string::npos && dot != 0 && dot + 1 < name.size() && name[dot + 1] >= '1' &&
        name[dot + 1] <= '9') {
        return name.substr(dot + 1);
    }
    return "7";
}

// The page's date: the build's, or else this snag-gen's release date, so
// that the same description gives the same page.
std::string page_date() {
    return build_time("%Y-%m-%d").value_or(SNAG_TOOL_RELEASE_DATE);
}

// Writes just the bytes given and adds no newline.
void print(const std::string &line) {
    std::fwrite(line.data(), 1, line.size(), stderr);
}

// Takes its own copy of the options because it fills in creation_date.
int run(command_line options) {
    const std::string stem = stem_of(options);
    try {
        const std::string contents = read_description(options.input);
        // SOURCE_DATE_EPOCH is read only for an output that shows a date, so a malformed value
        // does not stop a run without --pot and --man.
        if (options.pot) {
            options.template_fields.creation_date = build_time("%Y-%m-%d %H:%M+0000");
        }
        manual_page_fields manual_fields;
        if (options.man) {
            manual_fields = {section_of(*options.man), page_date()};
        }
        const table_description description = parse_description(contents);
        // generation refers to description and does not copy it, so description must outlive it.
        // The template fields are copied here, so creation_date has to be set before this.
        const generation_input generation{description,   shown_source(options.input),
                                          stem,          options.template_fields,
                                          options.embed, manual_fields};
        // The output directory applies to the files named after the stem; the paths of --pot and
        // --man are used as given.
        const std::string out = options.output_dir + "/" + stem;
        std::vector<output_file> files = {
            {out + ".h", c_header(generation)},
            {out + ".c", c_source(generation)},
        };
        if (options.cxx) {
            files.push_back({out + ".hpp", cxx_header(generation)});
        }
        if (options.pot) {
            files.push_back({*options.pot, gettext_template(generation)});
        }
        if (options.man) {
            files.push_back({*options.man, manual_page(generation)});
        }
        // Has to follow the last push_back, so that every output is compared, and precede
        // write_files, so that a clash ends the run before anything is written.
        if (const auto clash = clash_among(options.input, files)) {
            throw usage_error{*clash};
        }
        write_files(files);
    } catch (const description_error &error) {
        // A description_error from the parser or a generator is raised without knowledge of the
        // input's path, which is added here.
        throw description_file_error(options.input, error);
    }
    return 0;
}

int run_command_line(int argc, char **argv) {
    try {
        const std::optional<command_line> options = options_of(argc, argv);
        // No options means that the help or version was printed, which counts as success.
        return options ? run(*options) : 0;
    } catch (const tool_error &error) {
        print(error.text("snag-gen"));
        return error.status();
    }
}

} // namespace

int main(int argc, char **argv) {
    const int status = run_command_line(argc, argv);
    // Checked last, after everything that may print. If standard output could not be written,
    // exit_bad_input replaces the status, even one of 0.
    return standard_output_written("snag-gen") ? status : exit_bad_input;
}

// snag-gen: error tables generated from a description file. See snag-gen(1).
#include "description.h"
#include "generation.h"
#include "output_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace snag_gen;

constexpr int exit_failure = 1; // the description is wrong, or a file could not be read or written
constexpr int exit_usage = 2;   // the command line is wrong

constexpr const char usage[] =
    "usage: snag-gen FILE [-o OUTDIR] [-n NAME] [--cxx] [--pot POTFILE]\n"
    "Writes NAME.h and NAME.c (and NAME.hpp with --cxx) into OUTDIR (default: .),\n"
    "NAME being FILE's name without its extension, followed by _errors.\n";

struct Options {
    std::string input;
    std::string output_dir = ".";
    std::string name;
    bool cxx = false;
    std::optional<std::string> pot;
    bool help = false;
};

struct UsageError {
    std::string what;
};

Options options_of(int argc, char **argv) {
    Options options;
    bool have_input = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        const auto value = [&]() -> std::string {
            if (i + 1 == argc) {
                throw UsageError{std::string(argument) + " needs a value"};
            }
            return argv[++i];
        };
        if (argument == "-h" || argument == "--help") {
            options.help = true;
            return options;
        }
        if (argument == "-o") {
            options.output_dir = value();
        } else if (argument == "-n" || argument == "--name") {
            options.name = value();
        } else if (argument == "--cxx") {
            options.cxx = true;
        } else if (argument == "--pot") {
            options.pot = value();
        } else if (argument.size() > 1 && argument.front() == '-') {
            throw UsageError{"unknown option " + std::string(argument)};
        } else if (have_input) {
            throw UsageError{"more than one description file"};
        } else {
            options.input = argument;
            have_input = true;
        }
    }
    if (!have_input) {
        throw UsageError{"no description file"};
    }
    return options;
}

std::string base_name(const std::string &path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The stem of the generated files: letters, digits and _ . + -, not
// beginning with . or -, so that it is a plain file name that the generated
// #include can name as it is.
bool is_file_stem(std::string_view name) {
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

std::string stem_of(const Options &options) {
    if (!options.name.empty()) {
        if (!is_file_stem(options.name)) {
            throw UsageError{"invalid name '" + options.name + "' for the generated files"};
        }
        return options.name;
    }
    std::string stem = base_name(options.input);
    const std::size_t dot = stem.rfind('.');
    if (dot != std::string::npos && dot != 0) {
        stem.resize(dot);
    }
    stem += "_errors";
    if (!is_file_stem(stem)) {
        throw UsageError{"cannot name the generated files after " + options.input +
                         "; give a name with -n"};
    }
    return stem;
}

// The file's name as the first-line comments show it: printable ASCII only,
// so that it can neither end a comment nor a line.
std::string shown_source(const std::string &path) {
    std::string name = base_name(path);
    for (char &c : name) {
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) {
            c = '?';
        }
    }
    return name;
}

std::optional<std::string> contents_of(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream contents;
    contents << in.rdbuf();
    if (in.bad()) {
        return std::nullopt;
    }
    return contents.str();
}

int run(const Options &options) {
    const std::string stem = stem_of(options);
    errno = 0;
    const std::optional<std::string> contents = contents_of(options.input);
    if (!contents) {
        std::fprintf(stderr, "snag-gen: cannot read %s: %s\n", options.input.c_str(),
                     std::strerror(errno != 0 ? errno : EIO));
        return exit_failure;
    }
    try {
        const Description description = parse_description(*contents);
        const Generation generation{description, shown_source(options.input), stem};
        const std::string out = options.output_dir + "/" + stem;
        std::vector<OutputFile> files = {
            {out + ".h", c_header(generation)},
            {out + ".c", c_source(generation)},
        };
        if (options.cxx) {
            files.push_back({out + ".hpp", cxx_header(generation)});
        }
        if (options.pot) {
            files.push_back({*options.pot, gettext_template(generation)});
        }
        write_files(files);
    } catch (const DescriptionError &error) {
        std::fprintf(stderr, "%s:%d: %s\n", options.input.c_str(), error.line(), error.what());
        return exit_failure;
    } catch (const OutputError &error) {
        std::fprintf(stderr, "snag-gen: %s\n", error.what());
        return exit_failure;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    try {
        const Options options = options_of(argc, argv);
        if (options.help) {
            std::fputs(usage, stdout);
            return 0;
        }
        return run(options);
    } catch (const UsageError &error) {
        std::fprintf(stderr, "snag-gen: %s\n%s", error.what.c_str(), usage);
        return exit_usage;
    }
}

// SPDX-License-Identifier: MIT
// Whatever snag-gen accepts compiles without a warning, after the headers
// that programs include first, with every compiler present (GCC and Clang,
// whichever built snag-gen), in C and C++, strict and GNU modes, fortified
// or not. The cases are made here: every macro that the compilers define
// with those headers, in each mode, and every type name they declare, is
// tried as an identifier (as it is, in lower and in upper case, with a
// prefix and without), beside names at the edges of the rules; whatever is
// accepted is generated and compiled, and each of those types is used after
// it.
#include "child_process.h"
#include "description.h"
#include "generation.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using snag_tools::description_error;

struct language_mode {
    std::string compiler;
    std::vector<std::string> flags;
    bool cxx;
    std::string name;           // for the files of the mode
    std::string language_flags; // as language_modes.cmake gives them
};

std::vector<std::string> split(const std::string &text, char separator) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find(separator, start)) != std::string::npos;
         start = end + 1) {
        pieces.push_back(text.substr(start, end - start));
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

// Each mode (C or CXX, and its flags) with each pair of C and C++ compilers.
std::vector<language_mode> every_mode() {
    std::vector<language_mode> modes;
    for (const std::string &pair : split(SNAG_COMPILERS, ' ')) {
        const std::vector<std::string> compilers = split(pair, '|');
        for (const std::string &mode : split(SNAG_LANGUAGE_MODES, ' ')) {
            const std::vector<std::string> parts = split(mode, '|');
            const bool cxx = parts.at(0) == "CXX";
            modes.push_back({compilers.at(cxx ? 1 : 0), split(parts.at(1), ','), cxx,
                             std::to_string(modes.size()), parts.at(1)});
        }
    }
    return modes;
}

const std::vector<language_mode> modes = every_mode();

using snag_test::contents_of;
using snag_test::scratch_dir;
using snag_test::write_file;

// Starts the compiler on source with flags; its standard output goes to out.
pid_t start_compiler(const language_mode &mode, const std::vector<std::string> &flags,
                     const fs::path &source, const fs::path &out) {
    std::vector<std::string> arguments = mode.flags;
    arguments.push_back("-I" SNAG_INCLUDE_DIR);
    arguments.insert(arguments.end(), flags.begin(), flags.end());
    arguments.push_back(source.string());
    snag_test::child_options options;
    const std::string out_path = out.string();
    options.before_exec = [out_path] {
        const int fd = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0 || dup2(fd, STDERR_FILENO) < 0) {
            _exit(126);
        }
    };
    return snag_test::spawn(snag_test::command_of("", mode.compiler), arguments, options);
}

std::string command_of(const language_mode &mode);

// The headers that programs include first, as snag-gen's lists of names
// read them.
std::string headers_of(const language_mode &mode) {
    return std::string("#include \"") + (mode.cxx ? SNAG_PROBE_CXX : SNAG_PROBE_C) + "\"\n";
}

// The type names that the headers declare in a mode, as snag-gen's list of
// them is made: FILE, or std::string.
std::vector<std::string> header_types(const fs::path &dir, const language_mode &mode) {
    const fs::path out = dir / ("types-" + mode.name);
    const int status = snag_test::wait_for(snag_test::spawn(
        snag_test::command_of("", SNAG_CMAKE),
        {"-DKIND=types", "-DMODE=print", "-DCOMPILER=" + mode.compiler,
         "-DFLAGS=" + mode.language_flags, std::string("-DLANGUAGE=") + (mode.cxx ? "CXX" : "C"),
         "-DINCLUDE=" SNAG_INCLUDE_DIR, "-DPROBE_C=" SNAG_PROBE_C, "-DPROBE_CXX=" SNAG_PROBE_CXX,
         "-DOUTPUT=" + out.string(), "-P", SNAG_HEADER_NAMES},
        {}));
    EXPECT_EQ(status, 0) << command_of(mode);
    std::vector<std::string> types;
    std::ifstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty()) {
            types.push_back(line);
        }
    }
    return types;
}

// A use of each type of the mode, as the code after the generated code may
// make: a macro of its name would break it.
std::string uses_of(const std::vector<std::string> &types, bool cxx) {
    // Some are deprecated (unexpected_handler), which is no matter here.
    std::string uses = "#pragma GCC diagnostic ignored \"-Wdeprecated-declarations\"\n";
    for (std::size_t i = 0; i < types.size(); ++i) {
        const bool in_std = types[i].starts_with("std::");
        uses += "typedef " + std::string(cxx && !in_std ? "::" : "") + types[i] + " snag_use_" +
                std::to_string(i) + ";\n";
    }
    return uses;
}

// Every macro that the compiler defines after the headers, in each mode.
std::set<std::string> header_macros(const fs::path &dir) {
    std::set<std::string> names;
    constexpr std::string_view define = "#define ";
    for (const language_mode &mode : modes) {
        const fs::path source = dir / ("macros-" + mode.name + (mode.cxx ? ".cpp" : ".c"));
        const fs::path out = source.string() + ".out";
        write_file(source, headers_of(mode));
        const int status = snag_test::wait_for(start_compiler(mode, {"-dM", "-E"}, source, out));
        EXPECT_EQ(status, 0) << contents_of(out);
        std::ifstream lines(out);
        for (std::string line; std::getline(lines, line);) {
            if (line.compare(0, define.size(), define) == 0) {
                const std::string name = line.substr(define.size());
                names.insert(name.substr(0, name.find_first_of(" (")));
            }
        }
    }
    return names;
}

std::string lower(std::string text) {
    for (char &c : text) {
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return text;
}

std::string upper(std::string text) {
    for (char &c : text) {
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
    return text;
}

// Names at the edges of the rules and of the generated code.
const char *const edge_names[] = {
    "E",
    "E_",
    "Ea",
    "EA",
    "E1",
    "e1",
    "_a",
    "a_",
    "_",
    "x",
    "name",
    "code",
    "value",
    "error_code",
    "ERROR_CODE",
    "error_table",
    "std",
    "libsnag",
    "true_type",
    "string_view",
    "make_error_code",
    "is_error_code_enum",
    "unix",
    "linux",
    "i386",
    "LC_",
    "LC_X",
    "LCX",
    "DISK_FULL",
    "delete",
    "DELETE",
    "int",
    "SNAG_X",
    "snag",
    "static_cast",
    "noexcept",
    "switch",
    "NULL",
    "errno",
    "FILE",
    "import",
    "module",
    "final",
    "override",
    "assert",
    "main",
    "IMPORT",
    "MODULE",
    "size_t",
    "ssize_t",
};

struct entry_case {
    std::string prefix;
    std::string identifier;
    bool accepted_with_cxx = false;
    bool accepted_without_cxx = false;
};

std::string description_of(const std::string &table, const std::string &prefix,
                           const std::vector<std::string> &identifiers) {
    std::string text = "table " + table + "\n";
    if (!prefix.empty()) {
        text += "prefix " + prefix + "\n";
    }
    for (const std::string &identifier : identifiers) {
        text += identifier + " \"" + identifier + "\"\n";
    }
    return text;
}

struct generated_table {
    std::string stem;
    std::string header, source;
    std::optional<std::string> cxx_header;
};

// The generated files of a description, the C++ header too when with_cxx,
// or nothing when snag-gen refuses it (as it does: parsing, then each
// generator, all of which may refuse).
std::optional<generated_table> generated(const std::string &table, const std::string &contents,
                                         bool with_cxx) {
    try {
        const snag_tools::table_description description = snag_tools::parse_description(contents);
        const std::string stem = table + "_errors";
        const snag_tools::generation_input input{description, "case.errors", stem};
        generated_table files{stem, snag_tools::c_header(input), snag_tools::c_source(input), {}};
        if (with_cxx) {
            files.cxx_header = snag_tools::cxx_header(input);
        }
        return files;
    } catch (const description_error &) {
        return std::nullopt;
    }
}

struct batch {
    std::string table;
    std::string prefix;
    std::vector<std::string> identifiers;
};

// The compiler and flags of a mode, as a command line says them.
std::string command_of(const language_mode &mode) {
    std::string text = mode.compiler;
    for (const std::string &flag : mode.flags) {
        text += " " + flag;
    }
    return text;
}

// Compiles each group of generated tables in every mode, a few compilers at
// a time, the tables of a group in one unit (as a program includes several
// tables); returns what failed, with the compiler's words. The names of a
// group's tables and entries are distinct.
std::string compile_all(const fs::path &dir,
                        const std::vector<std::vector<generated_table>> &groups,
                        const std::vector<std::vector<std::string>> &types_of_mode) {
    struct compile {
        pid_t pid;
        fs::path out;
        std::string what;
    };
    constexpr std::size_t at_once = 16;
    std::vector<compile> running;
    std::string failures;
    const auto wait_for_first = [&] {
        const compile c = running.front();
        running.erase(running.begin());
        if (snag_test::wait_for(c.pid) != 0) {
            failures += c.what + ":\n" + contents_of(c.out) + "\n";
        }
    };
    for (std::size_t group = 0; group < groups.size(); ++group) {
        for (const generated_table &table : groups[group]) {
            write_file(dir / (table.stem + ".h"), table.header);
            write_file(dir / (table.stem + ".c"), table.source);
            if (table.cxx_header) {
                write_file(dir / (table.stem + ".hpp"), *table.cxx_header);
            }
        }
        for (const language_mode &mode : modes) {
            // The C files after the headers; in C++, the C++ headers too.
            std::string unit = headers_of(mode);
            for (const generated_table &table : groups[group]) {
                unit += "#include \"" + table.stem + ".c\"\n";
                if (mode.cxx && table.cxx_header) {
                    unit += "#include \"" + table.stem + ".hpp\"\n";
                }
            }
            unit +=
                uses_of(types_of_mode[static_cast<std::size_t>(&mode - modes.data())], mode.cxx);
            const fs::path source = dir / ("group" + std::to_string(group) + "-" + mode.name +
                                           (mode.cxx ? ".cpp" : ".c"));
            write_file(source, unit);
            const fs::path out = source.string() + ".out";
            if (running.size() == at_once) {
                wait_for_first();
            }
            running.push_back({start_compiler(mode,
                                              {"-I" + dir.string(), "-Wall", "-Wextra", "-Werror",
                                               "-c", "-o", "/dev/null"},
                                              source, out),
                               out, source.filename().string() + " (" + command_of(mode) + ")"});
        }
    }
    while (!running.empty()) {
        wait_for_first();
    }
    return failures;
}

TEST(GeneratedCode, CompilesWhateverIsAccepted) {
    scratch_dir scratch;
    std::set<std::string> names = header_macros(scratch.path());
    ASSERT_GT(names.size(), 100U) << "the compilers gave too few macros";
    names.insert(std::begin(edge_names), std::end(edge_names));
    std::vector<std::vector<std::string>> types_of_mode;
    for (const language_mode &mode : modes) {
        types_of_mode.push_back(header_types(scratch.path(), mode));
        ASSERT_GT(types_of_mode.back().size(), 10U) << "the compilers gave too few types";
        for (const std::string &type : types_of_mode.back()) {
            names.insert(type.starts_with("std::") ? type.substr(5) : type);
        }
    }

    // Each identifier once (names that differ in case make the same ones).
    std::set<std::string> identifiers;
    for (const std::string &name : names) {
        identifiers.insert({name, lower(name), upper(name)});
    }
    // Which cases snag-gen accepts alone, with --cxx and without. What it
    // accepts with --cxx it accepts without (it generates the same files,
    // and one more).
    std::vector<entry_case> cases;
    for (const std::string &identifier : identifiers) {
        for (const char *prefix : {"", "X_"}) {
            const std::string alone = description_of("t", prefix, {"FIRST", identifier, "LAST"});
            entry_case c{prefix, identifier};
            c.accepted_with_cxx = generated("t", alone, true).has_value();
            c.accepted_without_cxx = c.accepted_with_cxx || generated("t", alone, false);
            cases.push_back(c);
        }
    }
    // The cases accepted alone, of each prefix, go into batches as full as a
    // table may be; each case must then follow an entry and precede another
    // (named after the batch's table, so that the batches of a group share
    // no name). Should a batch not generate as a whole, its cases join the
    // first of its batches that still generates with them. Without --cxx,
    // more is accepted: those batches are a group of their own, as the same
    // names come in both.
    std::vector<std::vector<generated_table>> groups;
    for (const bool with_cxx : {false, true}) {
        std::vector<batch> batches;
        const auto generates = [with_cxx](const batch &b) {
            return generated(b.table, description_of(b.table, b.prefix, b.identifiers), with_cxx)
                .has_value();
        };
        // Tables zA, zB, ... and yA, yB, ...: names that no case is made of.
        const auto new_batch = [&](const std::string &prefix,
                                   const std::vector<std::string> &identifiers) {
            const std::string table =
                std::string(with_cxx ? "z" : "y") + static_cast<char>('A' + batches.size());
            batch b{table, prefix, {"FIRST_" + table}};
            b.identifiers.insert(b.identifiers.end(), identifiers.begin(), identifiers.end());
            b.identifiers.push_back("LAST_" + table);
            return b;
        };
        for (const char *prefix : {"", "X_"}) {
            std::vector<std::string> accepted;
            for (const entry_case &c : cases) {
                if (c.prefix == prefix &&
                    (with_cxx ? c.accepted_with_cxx : c.accepted_without_cxx)) {
                    accepted.push_back(c.identifier);
                }
            }
            const std::size_t per_batch = snag_tools::max_entries - 2;
            for (std::size_t first = 0; first < accepted.size(); first += per_batch) {
                const std::vector<std::string> chunk(
                    accepted.begin() + static_cast<std::ptrdiff_t>(first),
                    accepted.begin() +
                        static_cast<std::ptrdiff_t>(std::min(first + per_batch, accepted.size())));
                const batch whole = new_batch(prefix, chunk);
                if (generates(whole)) {
                    batches.push_back(whole);
                    continue;
                }
                const std::size_t chunk_batches = batches.size();
                for (const std::string &identifier : chunk) {
                    bool placed = false;
                    for (std::size_t i = chunk_batches; i < batches.size() && !placed; ++i) {
                        batch grown = batches[i];
                        grown.identifiers.insert(grown.identifiers.end() - 1, identifier);
                        if (grown.identifiers.size() <= snag_tools::max_entries &&
                            generates(grown)) {
                            batches[i] = std::move(grown);
                            placed = true;
                        }
                    }
                    if (!placed) {
                        batches.push_back(new_batch(prefix, {identifier}));
                    }
                }
            }
        }
        ASSERT_LT(batches.size(), 26U);
        std::vector<generated_table> &tables = groups.emplace_back();
        for (const batch &b : batches) {
            const auto table =
                generated(b.table, description_of(b.table, b.prefix, b.identifiers), with_cxx);
            ASSERT_TRUE(table) << b.table;
            tables.push_back(*table);
        }
    }
    // Table names at the edges, each with two entries of its own.
    std::vector<generated_table> &edges = groups.emplace_back();
    for (const char *table : {"t", "Ab", "name", "code", "x_", "E", "snag", "std", "_", "_a"}) {
        const std::string entry = "_" + std::to_string(edges.size());
        if (const auto generated_files =
                generated(table, description_of(table, "", {"ONE" + entry, "TWO" + entry}), true)) {
            edges.push_back(*generated_files);
        }
    }
    EXPECT_EQ(compile_all(scratch.path(), groups, types_of_mode), "");
}

// What must be refused, and what must not, whether or not it would compile:
// the rules themselves.
TEST(GeneratedCode, RefusesByTheRules) {
    const struct {
        std::string table;
        std::string prefix;
        std::string identifier;
        bool accepted;
    } cases[] = {
        {"t", "", "ENOENT", false},
        {"t", "", "EOF", false},
        {"t", "", "E2BIG", false},
        {"t", "", "EZ", false},
        {"t", "", "EXIT_SUCCESS", false},
        {"t", "", "CHAR_BIT", false},
        {"t", "", "PATH_MAX", false},
        {"t", "", "BUFSIZ", false},
        {"t", "", "errno", false},
        {"t", "", "stdin", false},
        {"t", "", "unix", false},
        {"t", "", "linux", false},
        {"t", "", "LC_ALL", false},
        // Type names, of C at file scope and of C++ in namespace std.
        {"t", "", "FILE", false},
        {"t", "", "fpos_t", false},
        {"t", "", "div_t", false},
        {"t", "", "lldiv_t", false},
        {"t", "", "size_t", false},
        {"t", "", "va_list", false},
        {"t", "", "string", false},
        {"t", "", "string_view", false},
        {"t", "", "std", false},
        {"t", "X_", "FILE", true},
        {"t", "", "FILE_", true},
        // Macros of fortified stdio with one compiler and not with another,
        // as enumerators.
        {"t", "X_", "printf", false},
        {"t", "X_", "obstack_printf", false},
        {"t", "", "LC_NEW", false},
        {"t", "", "__x", false},
        {"t", "", "_X", false},
        // Enumerators: errno, linux, error_code.
        {"t", "X_", "ERRNO", false},
        {"t", "X_", "LINUX", false},
        {"t", "X_", "ERROR_CODE", false},
        {"t", "", "A__B", false},
        {"x_", "", "ONE", false},
        {"name", "", "ONE", false},
        {"_", "", "ONE", false},
        {"_a", "", "ONE", false},
        {"t", "", "E", true},
        {"t", "", "E_", true},
        {"t", "", "Ea", true},
        {"t", "X_", "e1", true},
        {"t", "", "LC_", true},
        {"t", "", "LCX", true},
        {"t", "X_", "ENOENT", true},
        {"t", "X_", "EOF", true},
        {"t", "", "DISK_FULL", true},
        {"Ab", "", "ONE", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.table + " " + c.prefix + c.identifier);
        EXPECT_EQ(
            generated(c.table, description_of(c.table, c.prefix, {c.identifier, "LAST"}), true)
                .has_value(),
            c.accepted);
    }
}

} // namespace

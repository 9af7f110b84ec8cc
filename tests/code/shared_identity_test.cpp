// SPDX-License-Identifier: MIT
// Tables that the library cannot tell apart: snag-code names them when it
// reads them, explains their codes through each, and --check lists them.
// Which names collide is asked of the library itself, never written here.
#include "code_run.h"
#include "codes.h"
#include "fixtures.h"
#include "json.h"
#include "scratch_dir.h"

#include <snag.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

using namespace snag_code_test;

const error_code jcu9 = snag_internal::base_of_name("JCu9");

// With a table of base `first` registered and then one of base `last`,
// whether error_message answers for code with the last one.
bool last_answers(error_code first, error_code last, error_code code) {
    static const char *const first_text[] = {"first"};
    static const char *const last_text[] = {"last"};
    const error_table first_table{first_text, first, 1};
    const error_table last_table{last_text, last, 1};
    EXPECT_EQ(add_error_table(&first_table), 0);
    EXPECT_EQ(add_error_table(&last_table), 0);
    const bool answered = error_message(code) == last_text[0];
    remove_error_table(&last_table);
    remove_error_table(&first_table);
    return answered;
}

bool library_tells_apart(const std::string &a, const std::string &b) {
    return !last_answers(snag_internal::base_of_name(a), snag_internal::base_of_name(b),
                         snag_internal::base_of_name(a));
}

// A name and the names one character away from it, in every place, and the
// same for its shorter endings: names that collide with it and names that
// do not, in every way a name can.
std::vector<std::string> names_around(const std::string &seed) {
    const std::string_view alphabet = snag_internal::name_alphabet;
    std::vector<std::string> names;
    for (std::size_t length = seed.size(); length > 0; --length) {
        const std::string ending = seed.substr(seed.size() - length);
        names.push_back(ending);
        for (std::size_t place = 0; place < (length == seed.size() ? length : 1); ++place) {
            for (const char character : alphabet) {
                std::string name = ending;
                name[place] = character;
                if (name != ending) {
                    names.push_back(name);
                }
            }
        }
    }
    return names;
}

using table_sets = std::set<std::set<std::string>>;

// Whatever snag-code reads, its --check lists exactly the sets of tables
// that the library cannot tell apart, each under an identity by which the
// library finds every one of them.
TEST(SharedIdentity, CheckListsWhatTheLibraryCannotTellApart) {
    const std::vector<std::string> names = names_around("JCu9");
    std::vector<std::vector<std::string>> classes;
    for (const std::string &name : names) {
        auto same = classes.begin();
        while (same != classes.end() && library_tells_apart(same->front(), name)) {
            ++same;
        }
        if (same == classes.end()) {
            classes.push_back({name});
        } else {
            same->push_back(name);
        }
    }
    table_sets expected;
    std::size_t alone = 0;
    for (const auto &same : classes) {
        if (same.size() > 1) {
            expected.emplace(same.begin(), same.end());
        } else {
            ++alone;
        }
    }
    // The names hold both kinds, or the comparison below proves little.
    ASSERT_FALSE(expected.empty());
    ASSERT_GT(alone, 0U);

    const snag_test::scratch_dir directory;
    for (const std::string &name : names) {
        snag_test::write_file(directory.file(name + ".errors"), "table " + name + "\nA \"a\"\n");
    }
    const auto run = run_code({"--check", "-d", directory.path().string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "");
    std::map<std::string, std::set<std::string>> listed;
    for (const std::string &line : lines_of(run.out)) {
        const auto fields = fields_of(line);
        ASSERT_EQ(fields.size(), 3U) << line;
        EXPECT_EQ(fields[2], directory.file(fields[1] + ".errors"));
        listed[fields[0]].insert(fields[1]);
    }
    table_sets found;
    for (const auto &[identity, tables] : listed) {
        const error_code value = std::strtoll(identity.c_str(), nullptr, 16);
        for (const std::string &table : tables) {
            const error_code base = snag_internal::base_of_name(table);
            EXPECT_TRUE(last_answers(base, value, base)) << identity << " " << table;
        }
        found.insert(tables);
    }
    EXPECT_EQ(found, expected);
}

std::string warning_of(const std::string &tables, const std::string &processes) {
    return "snag-code: warning: tables " + tables +
           " share the identity 0x3BFE00, so the library cannot tell them apart: in a process "
           "that registers " +
           processes + "\n";
}

const std::string two_warning =
    warning_of("JCu9 (" + jcu9_errors + ") and CCu9 (" + ccu9_errors + ")",
               "both, the one registered last answers for both");
const std::string three_warning = warning_of(
    "CCu9 (" + ccu9_errors + "), Cu9 (" + cu9_errors + ") and JCu9 (" + jcu9_errors + ")",
    "several, the one registered last answers for all of them");

// A code whose table no description describes, of a known identity: the
// library would answer for it through the known tables, once per table.
const error_code ccu9 = snag_internal::base_of_name("CCu9");
std::string borrowed_warning(const std::string &known, const std::string &answering) {
    return "snag-code: warning: code " + std::to_string(ccu9) +
           " is of table CCu9, which no description describes, and shares the identity 0x3BFE00 "
           "of " +
           known + ": the library cannot tell them apart, and answers for it as for " + answering +
           "\n";
}

// A code of a shared identity has a line through each table, with its file;
// it is explained when one of them explains it.
TEST(SharedIdentity, ExplainsACodeThroughEveryTableOfItsIdentity) {
    const struct {
        const char *what;
        std::vector<std::string> arguments;
        int status;
        std::vector<std::string> out;
        std::string err;
    } cases[] = {
        {"two tables",
         {"-f", jcu9_errors, "-f", ccu9_errors, std::to_string(jcu9)},
         0,
         {line(jcu9, "JCu9", 0, "J_ONE", "one of JCu9") + "\t" + jcu9_errors,
          line(jcu9, "CCu9", 0, "C_ONE", "one of CCu9") + "\t" + ccu9_errors},
         two_warning},
        {"an offset that one of them has",
         {"-f", jcu9_errors, "-f", ccu9_errors, std::to_string(jcu9 + 1)},
         0,
         {line(jcu9 + 1, "JCu9", 1, "J_TWO", "two of JCu9") + "\t" + jcu9_errors,
          line(jcu9 + 1, "CCu9", 1, "-", error_message(jcu9 + 1)) + "\t" + ccu9_errors},
         two_warning},
        {"an offset that none has",
         {"-f", jcu9_errors, "-f", ccu9_errors, std::to_string(jcu9 + 2)},
         1,
         {line(jcu9 + 2, "JCu9", 2, "-", error_message(jcu9 + 2)) + "\t" + jcu9_errors,
          line(jcu9 + 2, "CCu9", 2, "-", error_message(jcu9 + 2)) + "\t" + ccu9_errors},
         two_warning},
        {"three tables, and a code of another identity",
         {"-d", shared, std::to_string(jcu9), "2"},
         0,
         {line(jcu9, "CCu9", 0, "C_ONE", "one of CCu9") + "\t" + ccu9_errors,
          line(jcu9, "Cu9", 0, "U_ONE", "one of Cu9") + "\t" + cu9_errors,
          line(jcu9, "JCu9", 0, "J_ONE", "one of JCu9") + "\t" + jcu9_errors,
          line(2, "errno", 2, "ENOENT", std::strerror(2))},
         three_warning},
        {"a table that no description describes",
         {"-f", jcu9_errors, std::to_string(ccu9)},
         0,
         {line(ccu9, "CCu9", 0, "J_ONE", "one of JCu9")},
         borrowed_warning("table JCu9 (" + jcu9_errors + ")", "JCu9")},
        {"a table that no description describes, beside two",
         {"-f", jcu9_errors, "-f", cu9_errors, std::to_string(ccu9), std::to_string(ccu9 + 1)},
         0,
         {line(ccu9, "JCu9", 0, "J_ONE", "one of JCu9") + "\t" + jcu9_errors,
          line(ccu9, "Cu9", 0, "U_ONE", "one of Cu9") + "\t" + cu9_errors,
          line(ccu9 + 1, "JCu9", 1, "J_TWO", "two of JCu9") + "\t" + jcu9_errors,
          line(ccu9 + 1, "Cu9", 1, "-", error_message(ccu9 + 1)) + "\t" + cu9_errors},
         warning_of("JCu9 (" + jcu9_errors + ") and Cu9 (" + cu9_errors + ")",
                    "both, the one registered last answers for both") +
             borrowed_warning("tables JCu9 (" + jcu9_errors + ") and Cu9 (" + cu9_errors + ")",
                              "the one registered last")},
        {"search",
         {"-d", shared, "--search", "one of"},
         0,
         {line(snag_internal::base_of_name("CCu9"), "CCu9", 0, "C_ONE", "one of CCu9") + "\t" +
              ccu9_errors,
          line(snag_internal::base_of_name("Cu9"), "Cu9", 0, "U_ONE", "one of Cu9") + "\t" +
              cu9_errors,
          line(jcu9, "JCu9", 0, "J_ONE", "one of JCu9") + "\t" + jcu9_errors},
         three_warning},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const auto run = run_code(c.arguments);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(lines_of(run.out), c.out);
        EXPECT_EQ(run.err, c.err);
    }
}

std::string text_of(const std::map<std::string, snag_test::json_value> &object,
                    const std::string &member) {
    const auto found = object.find(member);
    return found != object.end() && std::holds_alternative<std::string>(found->second)
               ? std::get<std::string>(found->second)
               : "<no text>";
}

TEST(SharedIdentity, WritesTheTablesAndFilesAsJson) {
    const auto codes = run_code({"--json", "-d", shared, std::to_string(jcu9)});
    EXPECT_EQ(codes.status, 0);
    const auto check = run_code({"--json", "--check", "-d", shared});
    EXPECT_EQ(check.status, 1);
    const struct {
        std::string table;
        std::string name;
        std::string file;
    } expected[] = {{"CCu9", "C_ONE", ccu9_errors},
                    {"Cu9", "U_ONE", cu9_errors},
                    {"JCu9", "J_ONE", jcu9_errors}};
    const auto code_lines = lines_of(codes.out);
    const auto check_lines = lines_of(check.out);
    ASSERT_EQ(code_lines.size(), std::size(expected));
    ASSERT_EQ(check_lines.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].table);
        const auto code = snag_test::parse_flat_object(code_lines[i]);
        ASSERT_TRUE(code) << code_lines[i];
        EXPECT_EQ(std::get<long long>(code->at("code")), jcu9);
        EXPECT_EQ(text_of(*code, "table"), expected[i].table);
        EXPECT_EQ(text_of(*code, "name"), expected[i].name);
        EXPECT_EQ(text_of(*code, "file"), expected[i].file);
        const auto table = snag_test::parse_flat_object(check_lines[i]);
        ASSERT_TRUE(table) << check_lines[i];
        EXPECT_EQ(std::get<long long>(table->at("identity")), 0x3BFE00);
        EXPECT_EQ(text_of(*table, "hex"), "0x3BFE00");
        EXPECT_EQ(text_of(*table, "table"), expected[i].table);
        EXPECT_EQ(text_of(*table, "file"), expected[i].file);
        EXPECT_EQ(table->size(), 4U);
    }
}

// --check reads the descriptions from where the codes would, and fails only
// for tables that share an identity: two descriptions of one table are no
// such set, however they differ.
TEST(SharedIdentity, CheckFailsForSharedIdentitiesAlone) {
    const std::string listed = "0x3BFE00\tCCu9\t" + ccu9_errors + "\n0x3BFE00\tCu9\t" + cu9_errors +
                               "\n0x3BFE00\tJCu9\t" + jcu9_errors + "\n";
    const struct {
        const char *what;
        std::vector<std::string> arguments;
        std::vector<std::string> environment;
        int status;
        std::string out;
        std::string err;
    } cases[] = {
        {"a directory", {"--check", "-d", shared}, {}, 1, listed, ""},
        {"files",
         {"--check", "-f", ccu9_errors, "-f", jcu9_errors},
         {},
         1,
         "0x3BFE00\tCCu9\t" + ccu9_errors + "\n0x3BFE00\tJCu9\t" + jcu9_errors + "\n",
         ""},
        {"the path", {"--check"}, {"SNAG_ERRORS_PATH=" + shared}, 1, listed, ""},
        {"tables apart",
         {"--check", "-f", copy_errors, "-f", disk_errors, "-f", jcu9_errors},
         {},
         0,
         "",
         ""},
        {"one table twice, alike", {"--check", "-f", copy_errors, "-d", first_dir}, {}, 0, "", ""},
        {"one table twice, differently",
         {"--check", "-f", disk_errors, "-d", other_dir},
         {},
         0,
         "",
         "snag-code: warning: " + other_disk_errors +
             " describes table disk (0x7A3B6500) differently from " + disk_errors +
             "; it is ignored\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const auto run = run_code(c.arguments, c.environment);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
    }
    const auto usage = run_code({"--check", "2"});
    EXPECT_EQ(usage.status, 2);
    EXPECT_EQ(usage.out, "");
    EXPECT_EQ(usage.err.substr(0, usage.err.find('\n')),
              "snag-code: --check takes no code or word");
}

// --name tells which known tables a table of that name would share its
// identity with, on standard error, and still prints the base alone. A
// description of the very table named that comes from the command line is
// the one asked about: only one from elsewhere is said to be there already.
TEST(SharedIdentity, NameTellsTheKnownTablesOfItsIdentity) {
    const auto shares = [](const std::string &table, const std::string &file,
                           const std::string &name) {
        return "snag-code: warning: table " + table + " (" + file +
               ") shares the identity 0x3BFE00 of " + name +
               ", so the library cannot tell them apart\n";
    };
    const std::string jcu9_there =
        "snag-code: warning: table JCu9 is described already in " + jcu9_errors + "\n";
    const struct {
        std::vector<std::string> sources;
        std::string path; // SNAG_ERRORS_PATH
        std::string name;
        std::string err;
    } cases[] = {
        {{"-d", shared},
         "",
         "ACu9",
         shares("CCu9", ccu9_errors, "ACu9") + shares("Cu9", cu9_errors, "ACu9") +
             shares("JCu9", jcu9_errors, "ACu9")},
        {{"-d", shared},
         "",
         "JCu9",
         shares("CCu9", ccu9_errors, "JCu9") + shares("Cu9", cu9_errors, "JCu9")},
        {{"-f", jcu9_errors}, "", "JCu9", ""},
        {{"-f", jcu9_errors},
         shared,
         "JCu9",
         shares("CCu9", ccu9_errors, "JCu9") + shares("Cu9", cu9_errors, "JCu9")},
        {{},
         shared,
         "JCu9",
         shares("CCu9", ccu9_errors, "JCu9") + shares("Cu9", cu9_errors, "JCu9") + jcu9_there},
        {{"-f", ccu9_errors},
         shared,
         "JCu9",
         shares("CCu9", ccu9_errors, "JCu9") + shares("Cu9", cu9_errors, "JCu9") + jcu9_there},
        {{"-d", shared}, "", "JCu8", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name + " from " + (c.sources.empty() ? "" : c.sources.back()) + " and " +
                     c.path);
        std::vector<std::string> arguments = c.sources;
        arguments.insert(arguments.end(), {"--name", c.name});
        const auto run = run_code(
            arguments, c.path.empty() ? std::vector<std::string>{}
                                      : std::vector<std::string>{"SNAG_ERRORS_PATH=" + c.path});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(fields_of(run.out).front(), c.name);
        EXPECT_EQ(run.err, c.err);
    }
}

// Every JSON line is valid JSON in valid UTF-8, whatever the bytes of the
// file names: every byte value in a name, and sequences that are not
// UTF-8 (cut, overlong, a surrogate, past U+10FFFF). A byte that is not
// UTF-8 reads back as the text \xNN, as the tab form shows it, and a
// backslash as two, so that no two names read back alike; any other reads
// back as it is. The exact text is compared too, in both forms: a control,
// DEL or a C1 control written raw reads back the same in JSON.
TEST(SharedIdentity, WritesValidJsonWhateverTheBytesOfFileNames) {
    struct named_piece {
        std::string bytes;
        std::string read_back;
        std::string json; // as a JSON string holds it
        std::string tab;  // as the tab form shows it
    };
    std::vector<named_piece> pieces;
    for (int value = 1; value < 256; ++value) {
        if (value == '/') {
            continue;
        }
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", value);
        char json_control[8];
        std::snprintf(json_control, sizeof json_control, "\\u%04X", value);
        const std::string byte(1, static_cast<char>(value));
        const bool control = value < 0x20 || value == 0x7F;
        named_piece piece{byte, value < 0x80 ? byte : escaped, byte, byte};
        if (value == '"') {
            piece.json = "\\\"";
        } else if (value == '\\') {
            piece.read_back = piece.tab = "\\\\";
            piece.json = "\\\\\\\\";
        } else if (control) {
            piece.json = json_control;
            piece.tab = escaped;
        } else if (value >= 0x80) {
            piece.json = std::string("\\") + escaped;
            piece.tab = escaped;
        }
        pieces.push_back(piece);
    }
    for (const named_piece &sequence : std::vector<named_piece>{
             {"\xC3\xA9", "\xC3\xA9", "\xC3\xA9", "\xC3\xA9"},
             {"\xE2\x82\xAC", "\xE2\x82\xAC", "\xE2\x82\xAC", "\xE2\x82\xAC"},
             // A C1 control: an escape in each form.
             {"\xC2\x85", "\xC2\x85", "\\u0085", "\\xC2\\x85"},
             {"\xE2\x82", "\\xE2\\x82", "\\\\xE2\\\\x82", "\\xE2\\x82"},
             {"\xC0\xAF", "\\xC0\\xAF", "\\\\xC0\\\\xAF", "\\xC0\\xAF"},
             {"\xED\xA0\x80", "\\xED\\xA0\\x80", "\\\\xED\\\\xA0\\\\x80", "\\xED\\xA0\\x80"},
             {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80", "\\\\xF4\\\\x90\\\\x80\\\\x80",
              "\\xF4\\x90\\x80\\x80"},
             {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"}}) {
        pieces.push_back(sequence);
    }
    // As many tables of JCu9's identity, as the library finds them.
    const std::string_view alphabet = snag_internal::name_alphabet;
    std::vector<std::string> tables;
    for (const char second : alphabet) {
        for (std::size_t first = 0; first <= alphabet.size(); ++first) {
            // With no first character, a name of three.
            const std::string name =
                (first < alphabet.size() ? std::string(1, alphabet[first]) : "") + second + "u9";
            if (!library_tells_apart("JCu9", name)) {
                tables.push_back(name);
            }
        }
    }
    ASSERT_GT(tables.size(), 200U);

    // The names in runs of as many as there are tables.
    for (std::size_t start = 0; start < pieces.size(); start += tables.size()) {
        const std::size_t count = std::min(tables.size(), pieces.size() - start);
        const snag_test::scratch_dir directory;
        std::vector<std::string> arguments;
        std::map<std::string, const named_piece *> piece_of; // by table
        for (std::size_t i = 0; i < count; ++i) {
            const named_piece &piece = pieces[start + i];
            const std::string file = directory.file("t" + piece.bytes + ".errors");
            snag_test::write_file(file, "table " + tables[i] + "\nONE \"one\"\n");
            arguments.insert(arguments.end(), {"-f", file});
            piece_of[tables[i]] = &piece;
        }
        const auto file_of = [&directory](const std::string &piece) {
            return directory.file("t" + piece + ".errors");
        };
        for (const std::string &query : {std::string("--check"), std::to_string(jcu9)}) {
            SCOPED_TRACE(query);
            std::vector<std::string> run_arguments = arguments;
            run_arguments.insert(run_arguments.end(), {"--json", query});
            const auto run = run_code(run_arguments);
            const auto lines = lines_of(run.out);
            ASSERT_EQ(lines.size(), count) << run.err;
            for (const std::string &json : lines) {
                const auto object = snag_test::parse_flat_object(json);
                ASSERT_TRUE(object) << json;
                const named_piece &piece = *piece_of.at(text_of(*object, "table"));
                EXPECT_EQ(text_of(*object, "file"), file_of(piece.read_back)) << json;
                // The file is the last member, in both kinds of line.
                EXPECT_TRUE(json.ends_with(",\"file\":\"" + file_of(piece.json) + "\"}"))
                    << json << " does not end with the file as " << file_of(piece.json);
            }

            // The tab form: the table is the second field, the file the last.
            run_arguments.erase(run_arguments.end() - 2);
            const auto tab_run = run_code(run_arguments);
            const auto tab_lines = lines_of(tab_run.out);
            ASSERT_EQ(tab_lines.size(), count) << tab_run.err;
            for (const std::string &line : tab_lines) {
                const std::vector<std::string> fields = fields_of(line);
                ASSERT_GE(fields.size(), 3U) << line;
                EXPECT_EQ(fields.back(), file_of(piece_of.at(fields[1])->tab)) << line;
            }
        }
    }
}

// A name that holds the byte 0xFF and one that holds the four characters
// \xFF are two JSON strings, in every member that carries a file name, as
// they are two lines in the tab form; so are texts that differ.
TEST(SharedIdentity, KeepsDistinctNamesDistinctInJson) {
    const snag_test::scratch_dir scratch;
    const std::string byte_file = scratch.file("\xFF.errors");
    const std::string text_file = scratch.file("\\xFF.errors");
    snag_test::write_file(byte_file, "table JCu9\nONE \"byte \\\\xFF\"\n");
    snag_test::write_file(text_file, "table CCu9\nONE \"text \\\\\\\\xFF\"\n");
    const std::string directory = scratch.path().string();
    const std::vector<std::string> sources = {"-f", byte_file, "-f", text_file};

    const auto check = run_code(joined(sources, {"--json", "--check"}));
    EXPECT_EQ(check.out,
              "{\"identity\":3931648,\"hex\":\"0x3BFE00\",\"table\":\"JCu9\",\"file\":\"" +
                  directory + "/\\\\xFF.errors\"}\n" +
                  "{\"identity\":3931648,\"hex\":\"0x3BFE00\",\"table\":\"CCu9\",\"file\":\"" +
                  directory + "/\\\\\\\\xFF.errors\"}\n");

    // The texts, a backslash and xFF and two backslashes and xFF, which are
    // UTF-8 as every description's, as they are.
    const auto code = run_code(joined(sources, {"--json", std::to_string(jcu9)}));
    EXPECT_EQ(code.out, "{\"code\":" + std::to_string(jcu9) +
                            ",\"table\":\"JCu9\",\"offset\":0,\"name\":\"ONE\",\"text\":\"byte "
                            "\\\\xFF\",\"file\":\"" +
                            directory + "/\\\\xFF.errors\"}\n" +
                            "{\"code\":" + std::to_string(jcu9) +
                            ",\"table\":\"CCu9\",\"offset\":0,\"name\":\"ONE\",\"text\":\"text "
                            "\\\\\\\\xFF\",\"file\":\"" +
                            directory + "/\\\\\\\\xFF.errors\"}\n");

    // The inputs of --annotate.
    const std::string byte_log = scratch.file("\xFF.log");
    const std::string text_log = scratch.file("\\xFF.log");
    snag_test::write_file(byte_log, std::to_string(jcu9 + 1) + "\n");
    snag_test::write_file(text_log, std::to_string(jcu9 + 1) + "\n");
    snag_test::write_file(scratch.file("more.errors"), "table JCu9\nONE \"one\"\nTWO \"two\"\n");
    const auto annotated =
        run_code({"-f", scratch.file("more.errors"), "--json", "--annotate", byte_log, text_log});
    const std::string rest =
        ",\"line\":1,\"byte\":0,\"code\":" + std::to_string(jcu9 + 1) +
        ",\"table\":\"JCu9\",\"offset\":1,\"name\":\"TWO\",\"text\":\"two\"}\n";
    EXPECT_EQ(annotated.out, "{\"input\":\"" + directory + "/\\\\xFF.log\"" + rest +
                                 "{\"input\":\"" + directory + "/\\\\\\\\xFF.log\"" + rest);
}

} // namespace

// SPDX-License-Identifier: MIT
// The code examples of the README and of the manual pages against the
// example programs they come from, which the build compiles and the consumer
// tests run.
//
// In an example program, a snippet is the lines between a line holding
// "snippet: <name>" and the next line holding "snippet: end", with their
// common indentation removed. In the README, a line
// "<!-- snippet: <file> <name> -->" stands right before a fenced code block
// that must equal that snippet; in a manual page, a comment line
// ".\" snippet: <file> <name>" stands right before the .EX block that must
// show it.
#include "lines.h"
#include "scratch_dir.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

const std::filesystem::path source_dir = SNAG_SOURCE_DIR;

// Every snippet of these files must appear in the README or a manual page.
const char *const snippet_sources[] = {"examples/usage.c", "examples/usage.cpp",
                                       "examples/copy.errors", "examples/translate.c"};

// The lines of a file of the source tree.
std::vector<std::string> source_lines(const std::string &path) {
    EXPECT_TRUE(std::filesystem::is_regular_file(source_dir / path)) << "cannot read " << path;
    return snag_test::lines_of(snag_test::contents_of(source_dir / path));
}

bool starts_with(const std::string &text, const std::string &prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool is_blank(const std::string &line) {
    return line.find_first_not_of(' ') == std::string::npos;
}

std::string dedented(const std::vector<std::string> &lines) {
    std::size_t indent = std::string::npos;
    for (const std::string &line : lines) {
        if (!is_blank(line)) {
            indent = std::min(indent, line.find_first_not_of(' '));
        }
    }
    std::string text;
    for (const std::string &line : lines) {
        text += is_blank(line) ? "" : line.substr(indent);
        text += '\n';
    }
    return text;
}

// The word after "snippet: " on the line; empty when there is none.
std::string marker_of(const std::string &line) {
    const std::string key = "snippet: ";
    const std::size_t at = line.find(key);
    if (at == std::string::npos) {
        return "";
    }
    std::istringstream words(line.substr(at + key.size()));
    std::string word;
    words >> word;
    return word;
}

using snippets_by_name = std::map<std::string, std::string>; // name -> text

snippets_by_name snippets_of(const std::string &path) {
    snippets_by_name snippets;
    std::string open; // the snippet being read, if any
    std::vector<std::string> body;
    for (const std::string &line : source_lines(path)) {
        const std::string marker = marker_of(line);
        if (marker.empty()) {
            if (!open.empty()) {
                body.push_back(line);
            }
        } else if (marker == "end") {
            EXPECT_FALSE(open.empty()) << path << ": snippet end without a start";
            EXPECT_TRUE(snippets.emplace(open, dedented(body)).second)
                << path << ": snippet " << open << " twice";
            open.clear();
            body.clear();
        } else {
            EXPECT_TRUE(open.empty()) << path << ": snippet " << marker << " inside " << open;
            open = marker;
        }
    }
    EXPECT_TRUE(open.empty()) << path << ": snippet " << open << " has no end";
    return snippets;
}

// roff's escapes in an example: \e a backslash, \- a minus, \(aq an
// apostrophe, and \& (which keeps a leading dot from being a request)
// nothing.
std::string unescaped_roff(const std::string &line) {
    const std::pair<std::string, std::string> escapes[] = {
        {"\\e", "\\"}, {"\\-", "-"}, {"\\(aq", "'"}, {"\\&", ""}};
    std::string text;
    for (std::size_t i = 0; i < line.size();) {
        bool replaced = false;
        for (const auto &[escape, plain] : escapes) {
            if (line.compare(i, escape.size(), escape) == 0) {
                text += plain;
                i += escape.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            text += line[i++];
        }
    }
    return text;
}

struct shown_snippet {
    std::string where; // the document and line of its marker
    std::string file;
    std::string name;
    std::string text;
};

// The snippets that a document shows: after a line starting with
// `marker_prefix`, the block between a line starting with `open` and a line
// equal to `close`, each line passed through `unescape`.
std::vector<shown_snippet> shown_in(const std::string &document, const std::string &marker_prefix,
                                    const std::string &open, const std::string &close,
                                    std::string (*unescape)(const std::string &)) {
    const std::vector<std::string> lines = source_lines(document);
    std::vector<shown_snippet> found;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!starts_with(lines[i], marker_prefix)) {
            continue;
        }
        shown_snippet shown;
        shown.where = document + ":" + std::to_string(i + 1);
        std::istringstream words(lines[i].substr(marker_prefix.size()));
        words >> shown.file >> shown.name;
        const bool opened = i + 1 < lines.size() && starts_with(lines[i + 1], open);
        EXPECT_TRUE(opened) << shown.where << ": no example block after the marker";
        if (!opened) {
            continue;
        }
        std::size_t end = i + 2;
        while (end < lines.size() && lines[end] != close) {
            shown.text += unescape(lines[end++]) + '\n';
        }
        EXPECT_LT(end, lines.size()) << shown.where << ": example block never closed";
        found.push_back(std::move(shown));
        i = end;
    }
    return found;
}

std::string as_is(const std::string &line) {
    return line;
}

std::vector<shown_snippet> shown_in_readme() {
    return shown_in("README.md", "<!-- snippet: ", "```", "```", as_is);
}

std::vector<shown_snippet> shown_in_manual() {
    std::vector<std::string> pages;
    for (const auto &entry : std::filesystem::directory_iterator(source_dir / "man")) {
        if (entry.path().extension() == ".3") {
            pages.push_back("man/" + entry.path().filename().string());
        }
    }
    std::sort(pages.begin(), pages.end());
    std::vector<shown_snippet> found;
    for (const std::string &page : pages) {
        for (shown_snippet &shown :
             shown_in(page, ".\\\" snippet: ", ".EX", ".EE", unescaped_roff)) {
            found.push_back(std::move(shown));
        }
    }
    return found;
}

void expect_equal_to_sources(const std::vector<shown_snippet> &shown) {
    std::map<std::string, snippets_by_name> sources;
    for (const shown_snippet &snippet : shown) {
        if (sources.count(snippet.file) == 0) {
            sources[snippet.file] = snippets_of(snippet.file);
        }
        const snippets_by_name &of_file = sources[snippet.file];
        const auto source = of_file.find(snippet.name);
        if (source == of_file.end()) {
            ADD_FAILURE() << snippet.where << ": " << snippet.file << " has no snippet "
                          << snippet.name;
            continue;
        }
        EXPECT_EQ(snippet.text, source->second) << snippet.where;
    }
}

TEST(Snippets, TheReadmeShowsThemWordForWord) {
    const std::vector<shown_snippet> shown = shown_in_readme();
    ASSERT_FALSE(shown.empty()) << "the README shows no snippet";
    expect_equal_to_sources(shown);
}

TEST(Snippets, TheManualShowsThemWordForWord) {
    const std::vector<shown_snippet> shown = shown_in_manual();
    ASSERT_FALSE(shown.empty()) << "the manual shows no snippet";
    expect_equal_to_sources(shown);
}

TEST(Snippets, EverySnippetIsShownSomewhere) {
    std::vector<shown_snippet> shown = shown_in_readme();
    for (shown_snippet &in_manual : shown_in_manual()) {
        shown.push_back(std::move(in_manual));
    }
    for (const char *file : snippet_sources) {
        const snippets_by_name snippets = snippets_of(file);
        EXPECT_FALSE(snippets.empty()) << file << " marks no snippet";
        for (const auto &entry : snippets) {
            const bool found = std::any_of(shown.begin(), shown.end(), [&](const shown_snippet &s) {
                return s.file == file && s.name == entry.first;
            });
            EXPECT_TRUE(found) << "neither the README nor the manual shows " << file << " "
                               << entry.first;
        }
    }
}

} // namespace

// SPDX-License-Identifier: MIT
// The description format, one line at a time:
//   table NAME          the table's name, before any entry
//   prefix P            optional, before any entry
//   IDENTIFIER "text"   one entry; offsets count from 0 in file order
//   > help              a line of the help of the entry it follows (a '>'
//                       alone is an empty line), taken as it is
// '#' outside a message or a help line starts a comment; blank lines are
// ignored.
#include "description.h"

#include "codes.h"
#include "identifiers.h"
#include "shown.h"
#include "table_name.h"
#include "utf8.h"

#include <string>
#include <unordered_map>

namespace snag_tools {

// Turns the text of a description into a table_description, or throws description_error with the
// number of the offending line. parse_description cuts the contents into lines and hands them in
// file order to one description_parser, which keeps what must be remembered between lines: the
// table built so far, the identifiers seen and whether a help line may come next. A line_reader
// made anew for each line does the scanning within it and raises the errors found there. finish
// comes last, since it makes the checks that need the whole file and moves the result out.
const std::size_t max_entries = static_cast<std::size_t>(snag_internal::offset_mask) + 1;
const std::size_t max_message_length = 4095;
const std::size_t max_help_length = 64 * 1024;

namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// One line, read from left to right.
class line_reader {
  public:
    line_reader(std::string_view text, int line) : text_(text), line_(line) {}

    void skip_blanks() {
        while (pos_ < text_.size() && is_blank(text_[pos_])) {
            ++pos_;
        }
    }

    // Nothing left but perhaps a comment.
    bool at_end() const { return pos_ == text_.size() || text_[pos_] == '#'; }

    bool at_quote() const { return pos_ < text_.size() && text_[pos_] == '"'; }

    bool at_help() const { return pos_ < text_.size() && text_[pos_] == '>'; }

    // A help line, at its '>': the rest of the line after "> ", which must
    // be printable UTF-8 (tabs too), since it is shown as it is.
    std::string_view help() {
        // Only one space goes, so further indentation belongs to the help: '>' and three spaces
        // before a word keep two of them. A '#' here is text as well.
        std::string_view rest = text_.substr(pos_ + 1);
        if (!rest.empty() && rest.front() == ' ') {
            rest.remove_prefix(1);
        }
        for (std::string_view left = rest; !left.empty();) {
            char32_t point = 0;
            const std::size_t length = utf8_sequence_at(left, point);
            if (length == 0) {
                fail("help line is not valid UTF-8");
            }
            // Tests the decoded character, not its bytes: U+0085 is refused as a control
            // character, while U+00C0 passes although its second byte is 0x80.
            if ((point < 0x20 && point != '\t') || (point >= 0x7F && point < 0xA0)) {
                fail("help line holds the control character " + shown(left.substr(0, length)));
            }
            left.remove_prefix(length);
        }
        pos_ = text_.size();
        return rest;
    }

    // The characters up to a blank, a quote, a comment or the end.
    std::string_view word() {
        // The result is empty when the reader already stands at a quote, a comment or the end;
        // callers turn that into their own error. No blank is needed before a quote, so NAME"text"
        // gives NAME and leaves the reader at the message.
        const std::size_t start = pos_;
        while (pos_ < text_.size() && !is_blank(text_[pos_]) && text_[pos_] != '"' &&
               text_[pos_] != '#') {
            ++pos_;
        }
        return text_.substr(start, pos_ - start);
    }

    // A message in double quotes, at the quote; returns its bytes.
    std::string message() {
        std::string bytes;
        // Steps over the opening quote without looking at it, so the caller must have checked
        // at_quote first.
        ++pos_;
        for (;;) {
            if (pos_ == text_.size()) {
                fail("unterminated string");
            }
            const char c = text_[pos_++];
            if (c == '"') {
                break;
            }
            if (c != '\\') {
                bytes += c;
                continue;
            }
            // A backslash may be the last character of the line, and the read below would then go
            // past the end.
            if (pos_ == text_.size()) {
                fail("unterminated string");
            }
            // Takes the escaped character together with its backslash, so that an escaped quote
            // does not reach the test above and end the message.
            bytes += escaped(text_[pos_++]);
        }
        // Records in a binary's section are told apart by NUL bytes, so one inside a message would
        // cut its record in two.
        if (bytes.find('\0') != std::string::npos) {
            fail("message holds a NUL byte");
        }
        if (!is_valid_utf8(bytes)) {
            fail("message is not valid UTF-8");
        }
        // Counts the bytes after escapes are resolved: a line end written as a backslash and an n
        // counts as one. 4095 bytes pass, 4096 fail.
        if (bytes.size() > max_message_length) {
            fail("message is " + std::to_string(bytes.size()) + " bytes long; at most " +
                 std::to_string(max_message_length) + " fit a C99 string literal");
        }
        return bytes;
    }

    // Fails unless only blanks and a comment are left.
    void expect_end(const char *after) {
        skip_blanks();
        if (!at_end()) {
            fail(std::string("unexpected text after ") + after);
        }
    }

    [[noreturn]] void fail(const std::string &what) const { throw description_error(line_, what); }

  private:
    char escaped(char c) const {
        switch (c) {
        case '"':
        case '\\':
            return c;
        case 'n':
            return '\n';
        case 't':
            return '\t';
        default:
            // The casts matter where char is signed, as bytes from 0x80 up would be negative
            // there. Printable ASCII is quoted as it stands; a space, a control character or a
            // byte of a longer UTF-8 sequence goes through shown_byte.
            if (static_cast<unsigned char>(c) > 0x20 && static_cast<unsigned char>(c) < 0x7F) {
                fail(std::string("unknown escape '\\") + c + "'");
            }
            fail("unknown escape: backslash before " + shown_byte(c));
        }
    }

    std::string_view text_;
    int line_;
    std::size_t pos_ = 0;
};

class description_parser {
  public:
    void read_line(std::string_view text, int line) {
        line_reader reader(text, line);
        reader.skip_blanks();
        // The flag is taken and cleared before the line is looked at, and only read_entry and
        // read_help set it again. So after an entry and its help, a blank or comment line leaves
        // it false, and a further help line is refused.
        const bool follows_entry = help_may_follow_;
        help_may_follow_ = false;
        if (reader.at_help()) {
            read_help(reader, follows_entry);
            return;
        }
        if (reader.at_end()) {
            return;
        }
        const std::string_view first = reader.word();
        reader.skip_blanks();
        // A directive's word followed by a message is an entry of that name.
        if (first == "table" && !reader.at_quote()) {
            read_table(reader, line);
        } else if (first == "prefix" && !reader.at_quote()) {
            read_prefix(reader, line);
        } else {
            read_entry(first, reader, line);
        }
    }

    table_description finish(int last_line) {
        // Can only happen when the file has no entries either, since read_entry refuses an entry
        // before the table line.
        if (description_.table_line == 0) {
            throw description_error(last_line, "no table line");
        }
        if (description_.entries.empty()) {
            throw description_error(description_.table_line,
                                    "table " + quoted(description_.table) + " has no entries");
        }
        return std::move(description_);
    }

  private:
    void read_help(line_reader &reader, bool follows_entry) {
        if (description_.entries.empty()) {
            reader.fail("help line before the first entry");
        }
        if (!follows_entry) {
            reader.fail("help line separated from its entry by a blank or comment line");
        }
        description_entry &entry = description_.entries.back();
        const std::string_view line = reader.help();
        // Counts the '\n' that will join this line to the one before: help "ab" followed by "c"
        // makes 2 + 1 + 1 = 4 bytes. Checking before appending keeps the stored help within the
        // limit.
        const std::size_t length = entry.help.size() + (help_lines_ > 0 ? 1 : 0) + line.size();
        if (length > max_help_length) {
            reader.fail("help of " + quoted(entry.identifier) + " is more than " +
                        std::to_string(max_help_length) + " bytes long");
        }
        // Asks the count and not whether the help is empty, because the first line may itself be
        // empty: a lone '>' and then "> x" must give "\nx", not "x".
        if (help_lines_++ > 0) {
            entry.help += '\n';
        }
        entry.help += line;
        help_may_follow_ = true;
    }

    void read_table(line_reader &reader, int line) {
        const std::string_view name = reader.word();
        reader.expect_end("the table name");
        if (description_.table_line != 0) {
            reader.fail("second table line (the first is on line " +
                        std::to_string(description_.table_line) + ")");
        }
        if (const auto problem = table_name_problem(name)) {
            reader.fail(*problem);
        }
        description_.table = name;
        // Lines count from 1, so a value other than 0 also records that a table line was seen.
        description_.table_line = line;
        description_.base = snag_internal::base_of_name(name);
    }

    void read_prefix(line_reader &reader, int line) {
        const std::string_view prefix = reader.word();
        reader.expect_end("the prefix");
        if (prefix_line_ != 0) {
            reader.fail("second prefix line (the first is on line " + std::to_string(prefix_line_) +
                        ")");
        }
        // Duplicates are looked up under the prefixed name, so the prefix has to be settled before
        // the first entry is stored.
        if (!description_.entries.empty()) {
            reader.fail("prefix line after the first entry (line " +
                        std::to_string(description_.entries.front().line) + ")");
        }
        if (prefix.empty()) {
            reader.fail("prefix is empty");
        }
        if (!is_c_identifier(prefix)) {
            reader.fail("invalid prefix " + quoted(prefix));
        }
        description_.prefix = prefix;
        prefix_line_ = line;
    }

    void read_entry(std::string_view identifier, line_reader &reader, int line) {
        if (identifier.empty()) {
            reader.fail("missing identifier before the message");
        }
        if (!is_c_identifier(identifier)) {
            reader.fail("invalid identifier " + quoted(identifier));
        }
        // True for a comment too, so an identifier followed only by a '#' comment is reported as
        // lacking its message.
        if (reader.at_end()) {
            reader.fail("missing message after " + quoted(identifier));
        }
        if (!reader.at_quote()) {
            reader.fail("expected a message in double quotes after " + quoted(identifier));
        }
        std::string text = reader.message();
        reader.expect_end("the message");

        if (description_.table_line == 0) {
            reader.fail("no table line before the first entry");
        }
        // With max_entries stored, the next offset would be offset_mask + 1, which no longer fits
        // the mask.
        if (description_.entries.size() == max_entries) {
            reader.fail("more than " + std::to_string(max_entries) + " entries");
        }
        const std::string name = description_.prefix + std::string(identifier);
        // try_emplace leaves an existing element alone, so on a duplicate the map still holds the
        // line of the first use, which the error names.
        const auto [first, inserted] = lines_of_identifiers_.try_emplace(name, line);
        if (!inserted) {
            reader.fail("duplicate identifier " + quoted(identifier) + " (first on line " +
                        std::to_string(first->second) + ")");
        }
        // The position in the vector is the entry's offset, so entries must be appended in file
        // order and never rearranged.
        description_.entries.push_back({std::string(identifier), std::move(text), line, {}});
        help_may_follow_ = true;
        help_lines_ = 0;
    }

    table_description description_;
    int prefix_line_ = 0;
    bool help_may_follow_ = false; // the last line was an entry or a help line
    std::size_t help_lines_ = 0;   // of the last entry
    std::unordered_map<std::string, int> lines_of_identifiers_;
};

} // namespace

description_file_error::description_file_error(const std::string &file,
                                               const description_error &error)
    : tool_error(shown_file(file) + ":" + std::to_string(error.line()) + ": " + error.what(),
                 form::located) {}

std::vector<std::string_view> help_lines(std::string_view help) {
    std::vector<std::string_view> lines;
    // Goes on with nothing left once a line has been found, so that a final '\n' yields a last
    // empty line: "a\n" gives "a" and "", while an empty help gives no lines. The views point into
    // the caller's text.
    while (!help.empty() || !lines.empty()) {
        const std::size_t end = help.find('\n');
        lines.push_back(help.substr(0, end));
        if (end == std::string_view::npos) {
            break;
        }
        help.remove_prefix(end + 1);
    }
    return lines;
}

table_description parse_description(std::string_view contents) {
    // Editors may begin a UTF-8 file with a byte order mark.
    constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
    if (contents.substr(0, byte_order_mark.size()) == byte_order_mark) {
        contents.remove_prefix(byte_order_mark.size());
    }
    description_parser parser;
    int line = 0;
    while (!contents.empty()) {
        ++line;
        const std::size_t end = contents.find('\n');
        std::string_view text = contents.substr(0, end);
        // Takes the '\n' along with its line, so a file that ends in one has no extra empty line
        // after it: "a\nb\n" is two lines.
        contents.remove_prefix(end == std::string_view::npos ? contents.size() : end + 1);
        // Files written on systems that end lines with CR LF read the same.
        if (!text.empty() && text.back() == '\r') {
            text.remove_suffix(1);
        }
        parser.read_line(text, line);
    }
    return parser.finish(line == 0 ? 1 : line);
}

} // namespace snag_tools

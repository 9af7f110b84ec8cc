// SPDX-License-Identifier: MIT
// The description parser, and the generators after it, over any bytes. What
// is accepted has one to 256 entries, each a text of valid UTF-8 without a
// NUL, whose C literal is plain printable ASCII without a trigraph and
// decodes back to the text, and help of printable UTF-8 within its bound,
// which the normalised description and the record carry back the same; the
// manual page's lines that begin as requests are its own. What is refused is
// said in a diagnostic of a line: short, and without a control byte.
#include "description.h"
#include "embedded_record.h"
#include "fuzz_check.h"
#include "generation.h"
#include "literals.h"
#include "same_description.h"
#include "utf8.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

using namespace snag_tools;

// Longer than any diagnostic: a few quoted pieces of at most 60 characters,
// each shown in at most 4 bytes, and the words around them.
constexpr std::size_t max_diagnostic_length = 1024;

constexpr bool is_octal(char c) {
    return c >= '0' && c <= '7';
}

// A C string literal read back as a compiler reads it, written out here
// without the generator: the escapes \" \\ \n \t \? and up to three octal
// digits. Fails on anything else.
std::string decoded(std::string_view literal) {
    FUZZ_CHECK(literal.size() >= 2 && literal.front() == '"' && literal.back() == '"');
    literal = literal.substr(1, literal.size() - 2);
    std::string bytes;
    for (std::size_t i = 0; i < literal.size(); ++i) {
        const char c = literal[i];
        FUZZ_CHECK(c >= 0x20 && c < 0x7F && c != '"');
        if (c != '\\') {
            bytes += c;
            continue;
        }
        FUZZ_CHECK(++i < literal.size());
        const char escape = literal[i];
        if (is_octal(escape)) {
            unsigned value = 0;
            std::size_t digits = 0;
            for (; digits < 3 && i < literal.size() && is_octal(literal[i]); ++digits, ++i) {
                value = value * 8 + static_cast<unsigned>(literal[i] - '0');
            }
            --i;
            FUZZ_CHECK(value <= 0xFF);
            bytes += static_cast<char>(value);
            continue;
        }
        switch (escape) {
        case '"':
        case '\\':
        case '?':
            bytes += escape;
            break;
        case 'n':
            bytes += '\n';
            break;
        case 't':
            bytes += '\t';
            break;
        default:
            snag_fuzz::fail("an escape that the generator writes", __FILE__, __LINE__);
        }
    }
    return bytes;
}

// No C0 control but those allowed, DEL or C1 control (U+0080..U+009F in
// UTF-8).
bool has_no_control(std::string_view text, std::string_view allowed = {}) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte < 0x20 && allowed.find(text[i]) == std::string_view::npos) || byte == 0x7F) {
            return false;
        }
        if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
            return false;
        }
    }
    return true;
}

// Every line of the page that roff would take for a request or a macro
// call is one that the generator writes, never a text's.
void check_manual_page(const std::string &page) {
    for (std::size_t start = 0; start < page.size();) {
        const std::size_t end = page.find('\n', start);
        FUZZ_CHECK(end != std::string::npos);
        const std::string_view line(page.data() + start, end - start);
        if (!line.empty() && (line.front() == '.' || line.front() == '\'')) {
            bool known = false;
            for (const std::string_view request :
                 {".\\\" ", ".nr HY 0", ".TH ", ".SH ", ".TP", ".IP", ".B ", ".BR snag"}) {
                known = known || line.substr(0, request.size()) == request;
            }
            FUZZ_CHECK(known);
        }
        FUZZ_CHECK(line.empty() || (line.front() != ' ' && line.back() != ' '));
        start = end + 1;
    }
}

void check_diagnostic(const description_error &error) {
    const std::string_view what = error.what();
    FUZZ_CHECK(!what.empty() && what.size() <= max_diagnostic_length);
    FUZZ_CHECK(has_no_control(what));
    FUZZ_CHECK(error.line() >= 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view input(size == 0 ? "" : reinterpret_cast<const char *>(data), size);
    table_description description;
    try {
        description = parse_description(input);
    } catch (const description_error &error) {
        check_diagnostic(error);
        return 0;
    }
    FUZZ_CHECK(!description.entries.empty() && description.entries.size() <= max_entries);
    for (const description_entry &entry : description.entries) {
        FUZZ_CHECK(entry.text.find('\0') == std::string::npos);
        FUZZ_CHECK(is_valid_utf8(entry.text));
        const std::string literal = c_string_literal(entry.text);
        FUZZ_CHECK(literal.find("??") == std::string::npos);
        FUZZ_CHECK(decoded(literal) == entry.text);
        FUZZ_CHECK(entry.help.size() <= max_help_length && is_valid_utf8(entry.help));
        FUZZ_CHECK(has_no_control(entry.help, "\t\n"));
    }
    FUZZ_CHECK(snag_fuzz::same_description(parse_description(normalised_description(description)),
                                           description));
    const auto from_record = description_of_record(description_record(description));
    FUZZ_CHECK(from_record && snag_fuzz::same_description(*from_record, description));
    // The generators either write their files or refuse with a diagnostic.
    const generation_input generation{description, "fuzz.errors", "fuzz_errors"};
    for (std::string (*generate)(const generation_input &) :
         {c_header, c_source, cxx_header, gettext_template}) {
        try {
            FUZZ_CHECK(!generate(generation).empty());
        } catch (const description_error &error) {
            check_diagnostic(error);
        }
    }
    // The page takes whatever the parser does.
    check_manual_page(manual_page(generation));
    return 0;
}

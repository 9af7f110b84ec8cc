// SPDX-License-Identifier: MIT
// Tables generated at build time by snag_add_error_table, in a program:
// registered, then every message looked up through error_message and through
// std::error_code, and translated through dgettext.
#include "disk_errors.hpp"
#include "my-errors_errors.h"
#include "my_errors_errors.h"
#include "tape_errors.hpp"

#include "child_process.h"
#include "process_state.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <iterator>
#include <libintl.h>
#include <string>
#include <string_view>
#include <system_error>

namespace {

struct expected_message {
    error_code code;
    std::error_code error;
    const char *text;
    const char *name;
};

// The code's macro, its enumerator, and its text; the name is the macro's.
#define EXPECTED(macro, enumerator, text)                                                          \
    { macro, enumerator, text, #macro }

// Written out here as they are meant, not as the generator escapes them.
const expected_message expected_messages[] = {
    EXPECTED(DISK_FULL, disk_errc::full, "Disk full"),
    EXPECTED(DISK_NOT_READY, disk_errc::not_ready, "Device not ready"),
    EXPECTED(DISK_QUOTED, disk_errc::quoted, "Volume \"backup\" is read-only"),
    EXPECTED(DISK_PATH, disk_errc::path, "Cannot open C:\\temp\\"),
    EXPECTED(DISK_LINES, disk_errc::lines, "First line\n\tsecond line, indented"),
    EXPECTED(DISK_ACCENTED, disk_errc::accented, "Disque plein à 100 %"),
    EXPECTED(DISK_HEX_DIGITS, disk_errc::hex_digits, "Überlauf: éa1 ñF"),
    EXPECTED(DISK_TRIGRAPHS, disk_errc::trigraphs, "What?\?! Really?\?="),
    EXPECTED(DISK_HASH, disk_errc::hash, "Entry #1 # is not a comment"),
    EXPECTED(DISK_SYMBOLS, disk_errc::symbols, "Costs 5 € · 💾"),
    EXPECTED(DISK_DELETE, disk_errc::delete_, "Cannot delete"),
    EXPECTED(DISK_table, disk_errc::table, "Table line that is an entry"),
    EXPECTED(DISK_EMPTY, disk_errc::empty, ""),
    EXPECTED(DISK_FULL_AGAIN, disk_errc::full_again, "Disk full"),
    EXPECTED(REWINDING, tape_errc::rewinding, "Rewinding"),
    EXPECTED(AT_END, tape_errc::at_end, "End of tape"),
};
#undef EXPECTED

// The name of a code of either table, through the C function of its own.
const char *name_of(error_code code) {
    const char *name = disk_error_name(code);
    return name != nullptr ? name : tape_error_name(code);
}

// Registers both tables for the life of a test.
class registered_tables {
  public:
    registered_tables() {
        EXPECT_EQ(add_error_table(&error_table_disk), 0);
        EXPECT_EQ(add_error_table(&error_table_tape), 0);
    }
    ~registered_tables() {
        remove_error_table(&error_table_tape);
        remove_error_table(&error_table_disk);
    }
    registered_tables(const registered_tables &) = delete;
    registered_tables &operator=(const registered_tables &) = delete;

  private:
    snag_test::process_state state_;
};

TEST(GeneratedTable, HoldsItsNameAndEveryEntry) {
    EXPECT_STREQ(error_table_name(ERROR_TABLE_BASE_disk), "disk");
    EXPECT_STREQ(error_table_name(ERROR_TABLE_BASE_tape), "tape");
    EXPECT_EQ(error_table_disk.base, ERROR_TABLE_BASE_disk);
    EXPECT_EQ(error_table_disk.count + error_table_tape.count,
              static_cast<int32_t>(std::size(expected_messages)));
    EXPECT_EQ(DISK_FULL, ERROR_TABLE_BASE_disk);
    EXPECT_EQ(AT_END, ERROR_TABLE_BASE_tape + 1);
}

TEST(GeneratedTable, EveryMessageThroughErrorMessage) {
    registered_tables registered;
    for (const expected_message &expected : expected_messages) {
        EXPECT_STREQ(error_message(expected.code), expected.text) << std::hex << expected.code;
    }
    EXPECT_STREQ(error_message(ERROR_TABLE_BASE_tape + 2), "Unknown code tape 2");
}

TEST(GeneratedTable, EveryMessageThroughErrorCode) {
    registered_tables registered;
    for (const expected_message &expected : expected_messages) {
        EXPECT_EQ(expected.error, libsnag::make_error_code(expected.code));
        EXPECT_EQ(expected.error.message(), expected.text) << std::hex << expected.code;
    }
    std::error_code code = tape_errc::at_end;
    EXPECT_EQ(&code.category(), &libsnag::category());
    EXPECT_LT(code.value(), 0); // bit 31 of tape's codes is set
}

TEST(GeneratedTable, NamesEveryCode) {
    for (const expected_message &expected : expected_messages) {
        EXPECT_STREQ(name_of(expected.code), expected.name) << std::hex << expected.code;
    }
    // Neither table's function names the other's codes, or codes beside its own.
    for (const error_code code : {error_code{0}, DISK_FULL - 1, DISK_FULL_AGAIN + 1,
                                  ERROR_TABLE_BASE_tape + 2, error_code{-1}}) {
        EXPECT_EQ(disk_error_name(code), nullptr) << std::hex << code;
    }
    EXPECT_EQ(tape_error_name(DISK_FULL), nullptr);
    EXPECT_EQ(disk_error_name(REWINDING), nullptr);
}

TEST(GeneratedTable, NamesEveryEnumerator) {
    static_assert(name(disk_errc::full) == "DISK_FULL");
    for (const expected_message &expected : expected_messages) {
        const auto code = static_cast<error_code>(expected.code);
        const std::string_view shown = code >= ERROR_TABLE_BASE_tape
                                           ? name(static_cast<tape_errc>(code))
                                           : name(static_cast<disk_errc>(code));
        EXPECT_EQ(shown, expected.name) << std::hex << code;
    }
    EXPECT_EQ(name(static_cast<disk_errc>(DISK_FULL_AGAIN + 1)), "");
}

// A code that went through other hands may carry other bits above 31, or
// come back sign-extended from a 32-bit int (tape's base has bit 31 set):
// error_message still finds its table by the identity bits, and so do both
// name functions.
TEST(GeneratedTable, NamesCodesAsTheLibraryFindsThem) {
    registered_tables registered;
    for (const expected_message &expected : expected_messages) {
        const error_code code = expected.code;
        const bool of_tape = code >= ERROR_TABLE_BASE_tape;
        for (const error_code carried :
             {code | (error_code{1} << 32), code ^ (error_code{0x5A} << 40), code | INT64_MIN,
              static_cast<error_code>(static_cast<std::int32_t>(code))}) {
            SCOPED_TRACE(std::to_string(carried));
            EXPECT_STREQ(error_message(carried), expected.text);
            EXPECT_STREQ(name_of(carried), expected.name);
            EXPECT_EQ(of_tape ? name(static_cast<tape_errc>(carried))
                              : name(static_cast<disk_errc>(carried)),
                      expected.name);
        }
    }
    // Beyond the count, with bits above 31 set, there is still no name.
    const error_code beyond = (DISK_FULL_AGAIN + 1) | (error_code{1} << 32);
    EXPECT_EQ(disk_error_name(beyond), nullptr);
    EXPECT_EQ(name(static_cast<disk_errc>(beyond)), "");
}

// Both headers of descriptions whose file names differ only in '-' and '_'
// are there.
TEST(GeneratedTable, KeepsTablesOfLikeFileNamesApart) {
    EXPECT_STREQ(myA_error_name(MY_A_FIRST), "MY_A_FIRST");
    EXPECT_STREQ(myB_error_name(MY_B_FIRST), "MY_B_FIRST");
}

// The translator hook wired to dgettext as the manual shows it. The empty
// text stays empty: dgettext would give the catalogue's header for it.
const char *translate(const char *text) {
    return text[0] != '\0' ? dgettext("disk", text) : text;
}

TEST(GeneratedTable, DISABLED_TranslatedThroughDgettext) {
#ifdef SNAG_GEN_LOCALE_DIR
    ASSERT_NE(std::setlocale(LC_ALL, ""), nullptr);
    ASSERT_NE(bindtextdomain("disk", SNAG_GEN_LOCALE_DIR), nullptr);
    registered_tables registered;
    set_snag_gettext(translate);
    EXPECT_STREQ(error_message(DISK_FULL), "Disque plein");
    EXPECT_STREQ(error_message(DISK_FULL_AGAIN), "Disque plein");
    EXPECT_STREQ(error_message(DISK_QUOTED), "Volume « backup » en lecture seule");
    EXPECT_STREQ(error_message(DISK_PATH), "Impossible d'ouvrir C:\\temp\\");
    EXPECT_STREQ(error_message(DISK_HEX_DIGITS), "Dépassement : éa1 ñF");
    EXPECT_STREQ(error_message(DISK_TRIGRAPHS), "Quoi ?\?! Vraiment ?\?=");
    EXPECT_STREQ(error_message(DISK_NOT_READY), "Device not ready"); // not translated
    EXPECT_STREQ(error_message(DISK_EMPTY), "");
#endif
}

TEST(GeneratedTable, TranslatedThroughDgettext) {
#ifndef SNAG_GEN_LOCALE_DIR
    GTEST_SKIP() << "msgfmt was not found, so there is no catalogue";
#endif
    const auto run = snag_test::run_test("GeneratedTable.DISABLED_TranslatedThroughDgettext",
                                         {{"LC_ALL=C.UTF-8", "LANGUAGE=fr"}, {}});
    EXPECT_EQ(run.status, 0) << run.standard_error;
}

} // namespace

// SPDX-License-Identifier: MIT
#include "codes.h"
#include "failing_malloc.h"
#include "process_state.h"

#include <snag.hpp>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <system_error>
#include <type_traits>

namespace {

// The table "fail": its base has bit 31 set, so its codes are negative ints.
constexpr error_code fail_base = snag_internal::base_of_name("fail");
const char *const fail_texts[] = {"fail zero", "fail one"};
// The count of 2 must match the text array: fail_base + 1 is then the last code with a text, and
// fail_base + 7 belongs to the table but has none.
const error_table fail_table = {fail_texts, fail_base, 2};

// The table "lost" (bit 31 set too), for registrations; "zz" as a second
// table.
constexpr error_code lost_base = snag_internal::base_of_name("lost");
const char *const lost_texts[] = {"lost zero", "lost one"};
// Same base as lost_texts but different words, so the message of a lost code tells which of the
// two tables answered.
const char *const other_lost_texts[] = {"other lost zero", "other lost one"};
const error_table lost_table = {lost_texts, lost_base, 2};
const error_table other_lost_table = {other_lost_texts, lost_base, 2};
constexpr error_code zz_base = snag_internal::base_of_name("zz");
const char *const zz_texts[] = {"zz zero"};
const error_table zz_table = {zz_texts, zz_base, 1};

// Only bits 32 and up are set, so OR-ing this into a code leaves its low 32 bits as they were.
constexpr error_code high_bits = error_code{0x12345678} << 32;

// Puts the fail table on _et_list through a node that the fixture itself holds, without
// add_error_table. state_ is declared first, so it is constructed before link_front changes the
// list and destroyed after node_.
class Category : public ::testing::Test {
  protected:
    Category() { snag_test::link_front(_et_list, node_); }
    snag_test::process_state state_;
    et_list node_{nullptr, &fail_table};
};

TEST_F(Category, IsNamedSnagAndGivesTheTextsOfErrorMessage) {
    EXPECT_STREQ(libsnag::category().name(), "snag");
    EXPECT_EQ(&libsnag::make_error_code(1).category(), &libsnag::category());
    // One code of each kind: system numbers with both ends of their range (0 and 255), a table
    // code with a text, one past the table's two entries, 300 (256 + 44) whose table is not
    // registered, and a negative code.
    const error_code codes[] = {0, ENOENT, 255, fail_base + 1, fail_base + 7, 300, -1};
    for (const error_code code : codes) {
        // Copied into a string before message() runs, so the comparison holds even if that call
        // changes what error_message returned.
        const std::string expected = error_message(code);
        EXPECT_EQ(libsnag::make_error_code(code).message(), expected) << "code " << code;
    }
}

TEST_F(Category, SystemNumbersCompareEqualToTheirErrc) {
    EXPECT_EQ(libsnag::make_error_code(ENOENT), std::errc::no_such_file_or_directory);
    EXPECT_NE(libsnag::make_error_code(ENOENT), std::errc::permission_denied);
    EXPECT_EQ(libsnag::make_error_code(ENOMEM), std::errc::not_enough_memory);
    const error_code system_codes[] = {0, 255};
    for (const error_code code : system_codes) {
        EXPECT_EQ(libsnag::make_error_code(code).default_error_condition(),
                  std::error_condition(static_cast<int>(code), std::generic_category()))
            << "code " << code;
    }
    // Table codes and negative codes stay in the library's category.
    const error_code library_codes[] = {256, fail_base + 1, -1};
    // 256 is the first code past the system numbers, just above the 255 checked before.
    for (const error_code code : library_codes) {
        const std::error_condition condition =
            libsnag::make_error_code(code).default_error_condition();
        EXPECT_EQ(&condition.category(), &libsnag::category()) << "code " << code;
    }
    // 256 + ENOENT has the same low byte as ENOENT, so a mapping that looked at that byte alone
    // would wrongly match here.
    EXPECT_NE(libsnag::make_error_code(256 + ENOENT), std::errc::no_such_file_or_directory);
}

TEST_F(Category, KeepsTableAndNameOfCodesWithBit31Set) {
    const std::uint32_t low = fail_base + 1;
    // Three codes with the same low 32 bits: the plain one, one with other bits above them, and
    // the plain one less 2^32, which is the negative number that an int holding those bits has.
    const error_code codes[] = {fail_base + 1, (fail_base + 1) | high_bits,
                                fail_base + 1 - (error_code{1} << 32)};
    for (const error_code code : codes) {
        const std::error_code ec = libsnag::make_error_code(code);
        EXPECT_LT(ec.value(), 0) << "code " << code;
        EXPECT_EQ(static_cast<std::uint32_t>(ec.value()), low) << "code " << code;
        EXPECT_EQ(ec.message(), "fail one") << "code " << code;
        // The negative int is widened back to error_code here, so the lookup has to find the table
        // despite the sign bits above bit 31.
        EXPECT_STREQ(error_table_name(ec.value()), "fail") << "code " << code;
    }
}

TEST_F(Category, CodeWithoutTableBitsBelow32BecomesASystemNumber) {
    const std::string system_text = error_message(ENOENT);
    // Cutting (1 << 32) + ENOENT to an int drops the only high bit and leaves ENOENT.
    EXPECT_EQ(libsnag::make_error_code((error_code{1} << 32) + ENOENT).message(), system_text);
}

// Each registration removes its table when it ends, so a copy would remove the same table twice;
// ownership can only be moved.
static_assert(!std::is_copy_constructible_v<libsnag::table_registration>);
static_assert(!std::is_copy_assignable_v<libsnag::table_registration>);
static_assert(std::is_nothrow_move_constructible_v<libsnag::table_registration>);
static_assert(std::is_nothrow_move_assignable_v<libsnag::table_registration>);

class Registration : public ::testing::Test {
  protected:
    snag_test::process_state state_;
};

TEST_F(Registration, RegistersForItsLifetime) {
    const et_list *const before = _et_dynamic_list;
    {
        const libsnag::table_registration registration(lost_table);
        EXPECT_TRUE(registration.registered());
        EXPECT_FALSE(registration.error());
        EXPECT_EQ(registration.table(), &lost_table);
        EXPECT_STREQ(error_message(lost_base + 1), "lost one");
    }
    // With the table gone, the name in the message can only come from the code itself: the base
    // gives "lost" and the offset gives 1.
    EXPECT_STREQ(error_message(lost_base + 1), "Unknown code lost 1");
    EXPECT_EQ(_et_dynamic_list, before);
}

TEST_F(Registration, MovedRegistrationIsRemovedOnce) {
    {
        libsnag::table_registration outer;
        {
            libsnag::table_registration inner(lost_table);
            outer = std::move(inner);
            EXPECT_FALSE(inner.registered());
        }
        EXPECT_TRUE(outer.registered());
        // inner has been destroyed by now, so this shows that a moved-from registration leaves the
        // table in place.
        EXPECT_STREQ(error_message(lost_base), "lost zero");

        const libsnag::table_registration moved(std::move(outer));
        EXPECT_FALSE(outer.registered());
        EXPECT_STREQ(error_message(lost_base), "lost zero");
    }
    EXPECT_STREQ(error_message(lost_base), "Unknown code lost 0");
}

TEST_F(Registration, MoveAssignmentRemovesTheTableItHeld) {
    libsnag::table_registration target(zz_table);
    {
        libsnag::table_registration source(lost_table);
        // The assignment has to remove zz first, then take over lost; source ends empty and
        // removes nothing at the closing brace.
        target = std::move(source);
    }
    EXPECT_STREQ(error_message(zz_base), "Unknown code zz 0");
    EXPECT_STREQ(error_message(lost_base), "lost zero");
    // Assigning an empty registration removes the held table and puts nothing in its place.
    target = libsnag::table_registration();
    EXPECT_STREQ(error_message(lost_base), "Unknown code lost 0");
}

TEST_F(Registration, FailureIsReportedAndRemovesNothing) {
    const libsnag::table_registration kept(lost_table);
    {
        // The lambda limits the failing allocations to this one construction. Its result is built
        // directly in failed, with no move, and no_memory is gone before the expectations run.
        const libsnag::table_registration failed = [] {
            const snag_test::failing_allocations no_memory;
            return libsnag::table_registration(other_lost_table);
        }();
        EXPECT_FALSE(failed.registered());
        EXPECT_EQ(failed.table(), nullptr);
        EXPECT_EQ(failed.error(), std::errc::not_enough_memory);
        EXPECT_EQ(&failed.error().category(), &libsnag::category());
    }
    // Removal goes by base: had the failed one removed anything, it would
    // have been this table.
    EXPECT_STREQ(error_message(lost_base), "lost zero");
}

TEST_F(Registration, ResetRemovesNowAndReportsWhatRemovalSaid) {
    libsnag::table_registration registration(lost_table);
    EXPECT_FALSE(registration.reset());
    EXPECT_FALSE(registration.registered());
    EXPECT_STREQ(error_message(lost_base), "Unknown code lost 0");
    // A second reset finds nothing held and reports no error.
    EXPECT_FALSE(registration.reset());

    libsnag::table_registration removed_elsewhere(lost_table);
    ASSERT_EQ(remove_error_table(&lost_table), 0);
    // The table was removed behind the object's back, so its own removal fails, and reset() passes
    // that error on.
    EXPECT_EQ(removed_elsewhere.reset(), std::errc::no_such_file_or_directory);
}

TEST_F(Registration, EmptyRegistrationHoldsNothing) {
    libsnag::table_registration empty;
    EXPECT_FALSE(empty.registered());
    // error() is false both here and after a successful registration; only registered() tells the
    // two apart.
    EXPECT_FALSE(empty.error());
    EXPECT_EQ(empty.table(), nullptr);
    EXPECT_FALSE(empty.reset());
}

} // namespace

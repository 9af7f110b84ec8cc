// SPDX-License-Identifier: MIT
#include "codes.h"
#include "demo_table.h"
#include "failing_malloc.h"
#include "lock_levels.h"
#include "process_state.h"

#include <snag.h>

#include <cerrno>
#include <cstdint>
#include <deque>
#include <gtest/gtest.h>
#include <vector>

namespace {

using snag_test::link_front;

using snag_test::demo;

using snag_test::demo_texts;
// Two entries, so a table over these texts must not claim a count above 2.
const char *const second_texts[] = {"other zero", "other one"};

// Collects the table pointers from the head on, newest first, so a comparison checks both which
// records are registered and their order.
std::vector<const error_table *> dynamic_tables() {
    std::vector<const error_table *> tables;
    for (const et_list *node = _et_dynamic_list; node != nullptr; node = node->next) {
        tables.push_back(node->table);
    }
    return tables;
}

class Registration : public ::testing::Test {
  protected:
    void SetUp() override {
        _et_list = nullptr;
        _et_dynamic_list = nullptr;
    }
    // Runs before the members are destroyed: removal still reads the records in records_, and
    // saved_ is destroyed after the registered nodes are gone.
    void TearDown() override { remove_all(); }
    // Frees what is registered, through the library that owns the nodes.
    static void remove_all() {
        // The head is the newest node with its base, so each pass removes the head itself and the
        // loop ends. A failed removal leaves the function at the assertion instead of looping
        // forever.
        while (_et_dynamic_list != nullptr) {
            ASSERT_EQ(remove_error_table(_et_dynamic_list->table), 0);
        }
    }
    // A record that outlives the test body, for what TearDown may remove.
    const error_table &keep(const error_table &record) { return records_.emplace_back(record); }

    snag_test::process_state saved_;
    // A deque keeps references to its elements valid when more are appended at the end. A vector
    // could move them and leave the registered pointers dangling.
    std::deque<error_table> records_;
};

TEST_F(Registration, NewestTableComesFirst) {
    const error_table &first = keep({demo_texts, demo, 3});
    const error_table &second = keep({second_texts, 256, 2});
    ASSERT_EQ(add_error_table(&first), 0);
    ASSERT_EQ(add_error_table(&second), 0);
    EXPECT_EQ(dynamic_tables(), (std::vector<const error_table *>{&second, &first}));
    EXPECT_EQ(error_message(demo + 2), demo_texts[2]);
    EXPECT_EQ(error_message(256 + 1), second_texts[1]);
}

// Registration does not look for duplicates, and each removal takes one node, so two additions
// need two removals and the third finds nothing.
TEST_F(Registration, SameRecordTwiceMakesTwoNodes) {
    const error_table &table = keep({demo_texts, demo, 3});
    ASSERT_EQ(add_error_table(&table), 0);
    ASSERT_EQ(add_error_table(&table), 0);
    EXPECT_EQ(dynamic_tables().size(), 2u);

    EXPECT_EQ(remove_error_table(&table), 0);
    EXPECT_EQ(dynamic_tables(), std::vector<const error_table *>{&table});
    EXPECT_EQ(error_message(demo + 1), demo_texts[1]);
    EXPECT_EQ(remove_error_table(&table), 0);
    EXPECT_EQ(remove_error_table(&table), ENOENT);
    EXPECT_EQ(_et_dynamic_list, nullptr);
}

TEST_F(Registration, RemovalTakesTheNewestNodeWithTheSameBase) {
    const error_table &older = keep({second_texts, demo, 2});
    const error_table &newer = keep({demo_texts, demo, 3});
    const error_table lookalike{nullptr, demo, 0}; // only its base counts
    ASSERT_EQ(add_error_table(&older), 0);
    ASSERT_EQ(add_error_table(&newer), 0);
    EXPECT_EQ(remove_error_table(&lookalike), 0);
    EXPECT_EQ(dynamic_tables(), std::vector<const error_table *>{&older});
    // The older table answers again as soon as the newer one that hid it is gone.
    EXPECT_EQ(error_message(demo + 1), second_texts[1]);
}

TEST_F(Registration, RemovalUnlinksFromAnyPosition) {
    // Added in this order, the list reads 3, 2, 1. Removing the first therefore unlinks the tail,
    // the second the middle and the third the head.
    const error_table *const tables[] = {&keep({demo_texts, 1 << 8, 3}),
                                         &keep({demo_texts, 2 << 8, 3}),
                                         &keep({demo_texts, 3 << 8, 3})};
    for (const error_table *gone : tables) {
        std::vector<const error_table *> rest;
        for (const error_table *table : tables) {
            ASSERT_EQ(add_error_table(table), 0);
            if (table != gone) {
                // Inserting at the front mirrors how the list grows: with the second table gone,
                // the expected rest is third, first.
                rest.insert(rest.begin(), table);
            }
        }
        const error_table lookalike{second_texts, gone->base, 2};
        EXPECT_EQ(remove_error_table(&lookalike), 0) << "base " << gone->base;
        EXPECT_EQ(dynamic_tables(), rest) << "base " << gone->base;
        // The next round adds all three again, so the two that are left must go first.
        remove_all();
    }
}

TEST_F(Registration, RemovalComparesTheWholeBase) {
    // This table answers for demo codes, but only its exact base removes it.
    const error_table &registered = keep({demo_texts, demo + (error_code{1} << 40), 3});
    ASSERT_EQ(add_error_table(&registered), 0);
    ASSERT_EQ(error_message(demo + 1), demo_texts[1]);
    // The first three bases differ from the registered one in high or low bits that a sloppy
    // comparison could mask away; demo itself lacks just bit 40.
    for (const error_code base : {demo, demo + 1, demo + (error_code{1} << 24), -demo}) {
        const error_table other{demo_texts, base, 3};
        EXPECT_EQ(remove_error_table(&other), ENOENT) << "base " << base;
    }
    EXPECT_EQ(dynamic_tables(), std::vector<const error_table *>{&registered});
}

// The record is linked in the static list alone, so removal, which searches the dynamic list,
// reports ENOENT and leaves the node as it was.
TEST_F(Registration, RemovalNeverTouchesTheStaticList) {
    const error_table &table = keep({demo_texts, demo, 3});
    et_list node{nullptr, &table};
    link_front(_et_list, node);
    EXPECT_EQ(remove_error_table(&table), ENOENT);
    EXPECT_EQ(_et_list, &node);
    EXPECT_EQ(node.next, nullptr);
}

TEST_F(Registration, InitErrorTableKeepsATableOfItsOwn) {
    ASSERT_EQ(init_error_table(demo_texts, demo, 3), 0);
    ASSERT_NE(_et_dynamic_list, nullptr);
    // The library made this record itself, but its messages pointer is the caller's array, so the
    // texts must live as long as the registration.
    const error_table &own = *_et_dynamic_list->table;
    EXPECT_EQ(own.messages, demo_texts);
    EXPECT_EQ(own.base, demo);
    EXPECT_EQ(own.count, 3);
    EXPECT_EQ(_et_dynamic_list->next, nullptr);
    EXPECT_EQ(error_message(demo + 2), demo_texts[2]);

    const error_table &other = keep({second_texts, 256, 2});
    ASSERT_EQ(add_error_table(&other), 0);
    ASSERT_EQ(init_error_table(second_texts, 512, 2), 0);
    EXPECT_EQ(dynamic_tables().size(), 3u);
    EXPECT_EQ(_et_dynamic_list->table->base, 512);
}

// Null messages, a zero base or a zero count count as nothing to do: the call returns 0, yet adds
// no node. A caller cannot tell this from a registration by the result.
TEST_F(Registration, InitErrorTableIgnoresEmptyArguments) {
    const error_table &existing = keep({demo_texts, demo, 3});
    ASSERT_EQ(add_error_table(&existing), 0);
    const struct {
        const char *const *messages;
        error_code base;
        std::int32_t count;
    } cases[] = {{nullptr, demo, 3}, {demo_texts, 0, 3}, {demo_texts, demo, 0}};
    for (const auto &c : cases) {
        EXPECT_EQ(init_error_table(c.messages, c.base, c.count), 0);
        EXPECT_EQ(dynamic_tables(), std::vector<const error_table *>{&existing});
    }
}

// Unlike a count of zero, a negative one is registered and kept as given; the lookup then finds
// offset 0 out of range and falls back.
TEST_F(Registration, InitErrorTableTakesANegativeCountThatNeverAnswers) {
    ASSERT_EQ(init_error_table(demo_texts, demo, -1), 0);
    ASSERT_EQ(dynamic_tables().size(), 1u);
    EXPECT_EQ(_et_dynamic_list->table->count, -1);
    EXPECT_STREQ(error_message(demo + 0), "Unknown code demo 0");
}

TEST_F(Registration, InitErrorTableIsRemovedByAnyRecordOfItsBase) {
    const error_table lookalike{second_texts, demo, 2};
    ASSERT_EQ(init_error_table(demo_texts, demo, 3), 0);
    EXPECT_EQ(remove_error_table(&lookalike), 0);
    EXPECT_EQ(_et_dynamic_list, nullptr);

    // Even by its own record, which goes with the node.
    ASSERT_EQ(init_error_table(demo_texts, demo, 3), 0);
    // The argument points into what this call removes, so the pointer must not be used afterwards.
    EXPECT_EQ(remove_error_table(_et_dynamic_list->table), 0);
    EXPECT_EQ(_et_dynamic_list, nullptr);
}

TEST_F(Registration, AddToErrorTableLeavesTheCallersNodeAlone) {
    const error_table &table = keep({demo_texts, demo, 3});
    const error_table &other = keep({second_texts, 256, 2});
    et_list node{nullptr, &table};
    // The library takes the table pointer from the node and links a node of its own, so the
    // caller's node may go or change afterwards.
    ASSERT_EQ(add_to_error_table(&node), 0);
    EXPECT_EQ(dynamic_tables(), std::vector<const error_table *>{&table});
    EXPECT_NE(_et_dynamic_list, &node);

    // Had the list taken this very node, the walk would now circle forever and reach the wrong
    // table.
    node.next = &node;
    node.table = &other;
    EXPECT_EQ(dynamic_tables(), std::vector<const error_table *>{&table});
    EXPECT_EQ(error_message(demo + 1), demo_texts[1]);
}

TEST_F(Registration, FailedAllocationChangesNothing) {
    const error_table &existing = keep({demo_texts, demo, 3});
    const error_table table{second_texts, 256, 2};
    et_list node{nullptr, &table};
    ASSERT_EQ(add_error_table(&existing), 0);
    et_list *const head = _et_dynamic_list;

    error_code added = 0, added_node = 0;
    // The starting values differ from the expected results, so each result must come from its
    // call: -1 has to become 0, and the zeros ENOMEM.
    int initialised = 0, nothing_to_do = -1;
    {
        // Inside this block the results are just stored. The checks build vectors, which allocate,
        // so they wait until it has ended.
        const snag_test::failing_allocations no_memory;
        added = add_error_table(&table);
        added_node = add_to_error_table(&node);
        initialised = init_error_table(second_texts, 256, 2);
        // With null messages the call returns 0 before it needs memory, so this is no ENOMEM.
        nothing_to_do = init_error_table(nullptr, 256, 2);
    }
    EXPECT_EQ(added, ENOMEM);
    EXPECT_EQ(added_node, ENOMEM);
    EXPECT_EQ(initialised, ENOMEM);
    EXPECT_EQ(nothing_to_do, 0);
    EXPECT_EQ(_et_dynamic_list, head);
    EXPECT_EQ(dynamic_tables(), std::vector<const error_table *>{&existing});
    EXPECT_EQ(node.next, nullptr);
}

// What the compiler cannot see through: snag.h marks these arguments
// nonnull, and only calls it cannot prove anything about show that the
// library's own checks are still there.
template <typename T>
T hidden(T value) {
    // A volatile object must really be read back, so the compiler cannot carry over what it knew
    // about the value.
    volatile T kept = value;
    return kept;
}

// A table without messages, which a lookup of its codes would read through.
constexpr error_code no_texts_base = 256;
// At namespace scope, these can be used by the lambdas below without a capture, which lets the
// lambdas convert to plain function pointers.
const error_table without_messages{nullptr, no_texts_base, 2};
et_list node_without_table{nullptr, nullptr};
et_list node_without_messages{nullptr, &without_messages};

TEST_F(Registration, NullTablesAndMessagesAreRefusedAndChangeNothing) {
    const error_table &existing = keep({demo_texts, demo, 3});
    ASSERT_EQ(add_error_table(&existing), 0);
    const struct {
        const char *call;
        error_code (*refused)();
    } calls[] = {
        {"add_error_table(null)",
         [] { return hidden(&add_error_table)(hidden<const error_table *>(nullptr)); }},
        {"add_error_table(no messages)", [] { return add_error_table(&without_messages); }},
        {"remove_error_table(null)",
         [] { return hidden(&remove_error_table)(hidden<const error_table *>(nullptr)); }},
        {"add_to_error_table(null)",
         [] { return hidden(&add_to_error_table)(hidden<et_list *>(nullptr)); }},
        {"add_to_error_table(no table)", [] { return add_to_error_table(&node_without_table); }},
        {"add_to_error_table(no messages)",
         [] { return add_to_error_table(&node_without_messages); }},
    };
    // The list is compared after each call, so a refusal that still changed it is reported under
    // that call's name.
    for (const auto &each : calls) {
        EXPECT_EQ(each.refused(), EINVAL) << each.call;
        EXPECT_EQ(dynamic_tables(), std::vector<const error_table *>{&existing}) << each.call;
    }
    EXPECT_EQ(node_without_messages.next, nullptr);
    // Every table code is still looked up without touching a null table or
    // null messages.
    EXPECT_EQ(error_message(demo + 1), demo_texts[1]);
    // Offset 1 is within the refused table's count of 2, so had it been linked, this lookup would
    // read through its null messages.
    EXPECT_STREQ(error_message(no_texts_base + 1), "Unknown code A 1");
}

TEST_F(Registration, WorksInsideTheCallersBracketAndReleasesItsOwn) {
    const error_table &table = keep({demo_texts, demo, 3});
    et_list node{nullptr, &table};
    // The calls below take the lock again on the same thread, so it has to nest. It stays held
    // until release_every_level at the end.
    ASSERT_EQ(et_list_lock(), 0);
    EXPECT_EQ(add_error_table(&table), 0);
    EXPECT_EQ(add_to_error_table(&node), 0);
    EXPECT_EQ(init_error_table(second_texts, 256, 2), 0);
    EXPECT_EQ(remove_error_table(&table), 0);
    // The table has two nodes, one from add_error_table and one from add_to_error_table, so the
    // second removal succeeds too and the third does not.
    EXPECT_EQ(remove_error_table(&table), 0);
    EXPECT_EQ(remove_error_table(&table), ENOENT);
    // Only the caller's own level is left: none of them kept one.
    EXPECT_EQ(snag_test::release_every_level(), 1);
}

} // namespace

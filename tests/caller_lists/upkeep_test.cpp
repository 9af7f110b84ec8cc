// SPDX-License-Identifier: MIT
#include "failing_malloc.h"
#include "owned_list.h"
#include "small_texts.h"

#include <snag.h>

#include <gtest/gtest.h>

namespace {

using snag_test::owned_list;

using snag_test::a_texts;
using snag_test::b_texts;
const char *const c_texts[] = {"c0"};

TEST(ListUpkeep, AppendsCombinedNodesInTheOrderAdded) {
    owned_list list;
    list.add(a_texts, 3, 100);
    list.add(b_texts, 5, -7);
    list.add(c_texts, 1, 1 << 20);
    // The members are in the order messages, base, count, while add takes the count before the
    // base.
    const error_table expected[] = {{a_texts, 100, 3}, {b_texts, -7, 5}, {c_texts, 1 << 20, 1}};

    const et_list *node = list.head;
    for (const error_table &table : expected) {
        // Ends the test when the list is too short, before the lines below would dereference a
        // null node.
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->table->messages, table.messages);
        EXPECT_EQ(node->table->base, table.base);
        EXPECT_EQ(node->table->count, table.count);
        // The table is the node's own, right behind it in one allocation.
        EXPECT_EQ(static_cast<const void *>(node->table), static_cast<const void *>(node + 1));
        node = node->next;
    }
    // The walk has used up the expected tables, so a node left over here would be one too many.
    EXPECT_EQ(node, nullptr);
}

// A table is recognised by the address of its message array, not by its base. The second add of
// a_texts, with base 500 and count 1, is therefore dropped and the first range stays as it was.
// With b_texts at the same base, 101 still goes to a_texts, and 103, past its three entries,
// reaches b_texts[3].
TEST(ListUpkeep, SameArrayIsListedOnceWhateverItsRange) {
    owned_list list;
    list.add(a_texts, 3, 100);
    const et_list *first = list.head;
    list.add(a_texts, 1, 500);
    EXPECT_EQ(list.head, first);
    EXPECT_EQ(first->next, nullptr);
    EXPECT_EQ(first->table->base, 100);
    EXPECT_EQ(first->table->count, 3);
    EXPECT_EQ(snag_right(list.head, 500), nullptr);

    // Another array with the same base is a second table, searched after.
    list.add(b_texts, 5, 100);
    ASSERT_NE(first->next, nullptr);
    EXPECT_EQ(first->next->table->messages, b_texts);
    EXPECT_EQ(snag_right(list.head, 101), a_texts[1]);
    EXPECT_EQ(snag_right(list.head, 103), b_texts[3]);
}

TEST(ListUpkeep, NullMessagesAddNothing) {
    owned_list list;
    // Called directly because add takes a reference to an array, which a null pointer cannot be.
    initialize_error_table_r(&list.head, nullptr, 3, 100);
    EXPECT_EQ(list.head, nullptr);

    list.add(a_texts, 3, 100);
    const et_list *first = list.head;
    initialize_error_table_r(&list.head, nullptr, 5, 200);
    EXPECT_EQ(list.head, first);
    EXPECT_EQ(first->next, nullptr);
    // A lookup that reaches past the first table meets no table without texts.
    EXPECT_EQ(snag_right(list.head, 201), nullptr);
}

// The call that adds a table returns nothing, so the list itself is the sole evidence of a failed
// allocation. It is tried on an empty list and on one with a node, where the existing node must
// keep its table and its null next pointer.
TEST(ListUpkeep, OutOfMemoryLeavesTheListAsItWas) {
    owned_list list;
    {
        // Lives in a block of its own so that allocation works again before the expectations run.
        snag_test::failing_allocations failing;
        list.add(a_texts, 3, 100);
    }
    EXPECT_EQ(list.head, nullptr);

    list.add(a_texts, 3, 100);
    const et_list *first = list.head;
    {
        snag_test::failing_allocations failing;
        list.add(b_texts, 5, 200);
    }
    EXPECT_EQ(list.head, first);
    EXPECT_EQ(first->next, nullptr);
    EXPECT_EQ(first->table->messages, a_texts);
    EXPECT_EQ(snag_right(list.head, 200), nullptr);

    // Nothing half-done stays behind: the same table can be added later.
    list.add(b_texts, 5, 200);
    EXPECT_EQ(snag_right(list.head, 200), b_texts[0]);
}

} // namespace

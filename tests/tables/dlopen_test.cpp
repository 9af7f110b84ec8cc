// SPDX-License-Identifier: MIT
// The library loaded with dlopen into a process whose threads already run:
// a thread that existed before the load gets texts of its own at once, as
// the threads made afterwards do. This program does not link the library.
#include "table_base.h"

#include <snag.h>

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <latch>
#include <string>
#include <thread>

namespace {

using error_message_proc = const char *(*)(error_code);
using error_table_name_proc = const char *(*)(error_code);

constexpr error_code demo = snag_test::base_of("demo");

struct thread_texts {
    const char *fallback = nullptr;
    const char *name = nullptr;
};

TEST(Dlopen, ThreadFromBeforeTheLoadGetsTextsOfItsOwn) {
    // Named by the build: libsnag.so.0 wherever this build put it.
    ASSERT_EQ(dlopen(SNAG_LIBRARY_FILE, RTLD_NOW | RTLD_NOLOAD), nullptr)
        << "the library was loaded before the test";

    error_message_proc message = nullptr;
    error_table_name_proc table_name = nullptr;
    std::latch loaded(1);
    std::latch early_asked(1);
    std::latch late_asked(1);
    thread_texts early;
    thread_texts late;
    // What the early thread's texts read once this thread has asked for its
    // own, and whether they are other storage; taken while both live.
    std::string early_fallback;
    std::string early_name;
    bool distinct = false;
    std::thread before_the_load([&] {
        loaded.wait();
        if (message != nullptr && table_name != nullptr) {
            early = {message(demo + 7), table_name(256)};
        }
        early_asked.count_down();
        late_asked.wait();
        if (early.fallback != nullptr) {
            early_fallback = early.fallback;
            early_name = early.name;
            distinct = early.fallback != late.fallback && early.name != late.name;
        }
    });

    void *library = dlopen(SNAG_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
    const char *error = library == nullptr ? dlerror() : nullptr;
    if (library != nullptr) {
        message = reinterpret_cast<error_message_proc>(dlsym(library, "error_message"));
        table_name = reinterpret_cast<error_table_name_proc>(dlsym(library, "error_table_name"));
    }
    loaded.count_down();
    early_asked.wait();
    if (message != nullptr && table_name != nullptr) {
        late = {message(demo + 200), table_name(-1)};
    }
    late_asked.count_down();
    before_the_load.join();

    ASSERT_NE(library, nullptr) << error;
    ASSERT_NE(message, nullptr);
    ASSERT_NE(table_name, nullptr);
    EXPECT_EQ(early_fallback, "Unknown code demo 7");
    EXPECT_EQ(early_name, "A");
    EXPECT_STREQ(late.fallback, "Unknown code demo 200");
    EXPECT_STREQ(late.name, "____");
    EXPECT_TRUE(distinct);
}

} // namespace

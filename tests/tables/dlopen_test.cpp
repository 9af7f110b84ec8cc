// SPDX-License-Identifier: MIT
// The library loaded with dlopen into a process whose threads already run:
// a thread that existed before the load gets texts of its own at once, as
// the threads made afterwards do. Loaded and unloaded over and over with its
// trace on, it leaves no descriptor behind. This program does not link the
// library.
#include "codes.h"
#include "demo_table.h"

#include <snag.h>

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <latch>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using error_message_proc = const char *(*)(error_code);
using error_table_name_proc = const char *(*)(error_code);
using registration_proc = error_code (*)(const error_table *);

using snag_test::demo;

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
    dlclose(library); // the next test loads the library afresh
}

// Loads the library, registers and removes a table (the first registration
// of each load opens the trace file and writes a line), and unloads it, the
// given number of times. Says on stderr what went wrong; true when nothing
// did.
bool load_register_unload(int rounds) {
    static const char *const texts[] = {"zero", "one"};
    const error_table table{texts, demo, 2};
    for (int round = 0; round < rounds; ++round) {
        void *library = dlopen(SNAG_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            std::fprintf(stderr, "round %d: %s\n", round, dlerror());
            return false;
        }
        const auto add = reinterpret_cast<registration_proc>(dlsym(library, "add_error_table"));
        const auto remove =
            reinterpret_cast<registration_proc>(dlsym(library, "remove_error_table"));
        const bool registered =
            add != nullptr && remove != nullptr && add(&table) == 0 && remove(&table) == 0;
        dlclose(library);
        if (!registered) {
            std::fprintf(stderr, "round %d: the registration failed\n", round);
            return false;
        }
        if (dlopen(SNAG_LIBRARY_FILE, RTLD_NOW | RTLD_NOLOAD) != nullptr) {
            std::fprintf(stderr, "round %d: dlclose left the library loaded\n", round);
            return false;
        }
    }
    return true;
}

// The highest descriptor open in this process.
int highest_open_descriptor() {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    int highest = -1;
    for (int file = 0; file < static_cast<int>(limit.rlim_cur) && file < 65536; ++file) {
        if (fcntl(file, F_GETFD) != -1) {
            highest = file;
        }
    }
    return highest;
}

TEST(Dlopen, EachUnloadClosesTheTraceFile) {
    ASSERT_EQ(dlopen(SNAG_LIBRARY_FILE, RTLD_NOW | RTLD_NOLOAD), nullptr)
        << "the library was loaded before the test";
    const char *directory = std::getenv("TMPDIR");
    std::string trace_path =
        std::string(directory != nullptr ? directory : "/tmp") + "/snag-trace-XXXXXX";
    const int trace = mkstemp(trace_path.data());
    ASSERT_NE(trace, -1);
    close(trace);

    // A few free descriptors: a leak of one per load uses them up long
    // before the last round.
    constexpr int spare_descriptors = 4;
    constexpr int rounds = 16 * spare_descriptors;
    const pid_t child = fork();
    if (child == 0) {
        setenv("SNAG_DEBUG", "1", 1);
        setenv("SNAG_DEBUG_FILE", trace_path.c_str(), 1);
        rlimit limit{};
        getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = static_cast<rlim_t>(highest_open_descriptor() + 1 + spare_descriptors);
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0) {
            std::perror("setrlimit");
            _exit(2);
        }
        // Fills every free number below the limit, then frees the spare
        // ones again.
        std::vector<int> fillers;
        for (int file = open("/dev/null", O_RDONLY); file != -1;
             file = open("/dev/null", O_RDONLY)) {
            fillers.push_back(file);
        }
        for (int spare = 0; spare < spare_descriptors && !fillers.empty(); ++spare) {
            close(fillers.back());
            fillers.pop_back();
        }
        _exit(load_register_unload(rounds) ? 0 : 1);
    }
    ASSERT_NE(child, -1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;

    // Each round's lines went to the file: every load opened it afresh.
    std::ifstream lines(trace_path);
    int line_count = 0;
    for (std::string line; std::getline(lines, line);) {
        ++line_count;
    }
    unlink(trace_path.c_str());
    EXPECT_EQ(line_count, 2 * rounds);
}

} // namespace

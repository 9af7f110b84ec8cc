// SPDX-License-Identifier: MIT
// snag-code --pid as most users run it: without the privilege that opening
// /proc/PID/map_files takes (CAP_SYS_ADMIN or CAP_CHECKPOINT_RESTORE), so
// that it reads the files of its own process through /proc/PID/exe and
// through their paths, which must still name the very files mapped. The
// program and snag-code run as this user, or as nobody when the tests run
// as root, both from copies that nobody can reach.
#include "background_program.h"
#include "code_run.h"
#include "codes.h"
#include "fixtures.h"
#include "reachable_copy.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

#ifdef SNAG_CODE_READS_BINARIES

namespace fs = std::filesystem;
using namespace snag_code_test;

const std::vector<std::string> disk_codes = codes_of(snag_internal::base_of_name("disk"), 14);

class SnagCodeAsANormalUser : public ::testing::Test {
  protected:
    void SetUp() override {
        if (geteuid() == 0) {
            as_user_ = become_nobody;
            if (const std::string why = copy_.why_nobody_cannot_run_it(); !why.empty()) {
                GTEST_SKIP() << why;
            }
        }
        snag_code_ = copy_.snag_code();
        program_ = copy_.add(SNAG_CODE_BINARIES "/program.stripped", "program");
        plugin_ = copy_.add(SNAG_CODE_PLUGIN, "plugin.so");
    }

    background_program start(const std::vector<std::string> &libraries) const {
        return background_program(program_, libraries, copy_.environment(), as_user_);
    }

    // snag-code --pid of the program, as the same user as the program.
    code_run read_process(const background_program &program,
                          const std::vector<std::string> &codes) const {
        snag_test::child_options options;
        options.environment = copy_.environment();
        options.environment.push_back("SNAG_ERRORS_PATH");
        options.before_exec = as_user_;
        return snag_test::run_tool({env, snag_code_}, joined({"--pid", program.pid()}, codes),
                                   options);
    }

    reachable_copy copy_;
    std::function<void()> as_user_;
    std::string snag_code_;
    std::string program_;
    std::string plugin_;
};

TEST_F(SnagCodeAsANormalUser, ReadsTheLibrariesOfItsProcessThatAreUnchanged) {
    const background_program program = start({plugin_});
    ASSERT_TRUE(program.ready());
    const std::vector<std::string> codes = joined(disk_codes, plug_codes);
    const auto run = read_process(program, codes);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, output_from_files({disk_errors, plugin_errors}, codes));
}

TEST_F(SnagCodeAsANormalUser, ReadsAProgramWhoseFileWasReplacedOrDeleted) {
    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "replaced" : "deleted");
        copy_.add(SNAG_CODE_BINARIES "/program.stripped", "program");
        const background_program program = start({});
        ASSERT_TRUE(program.ready());
        fs::remove(program_);
        if (replace) {
            // Now the path names a program without the record.
            copy_.add(SNAG_CODE_PROGRAM_UNEMBEDDED, "program");
        }
        const auto run = read_process(program, disk_codes);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out, output_from_files({disk_errors}, disk_codes));
    }
}

// A library's path that names another file now, or none, must never be
// read for it. Where the kernel lets this user read the mapped file
// another way, its codes are explained as it describes them; where not,
// they get the fallback and one warning names the file and the process.
TEST_F(SnagCodeAsANormalUser, NeverTakesTheFileNowAtALibrarysPathForIt) {
    const struct {
        const char *label;
        const char *replacement; // the name it takes, or null for none
    } cases[] = {
        {"deleted", nullptr},
        {"replaced", "plugin.so"},
        // /proc/PID/maps shows the deleted file's path so: that path now
        // names another file, on the same file system.
        {"replaced by a file named as the mapping shows", "plugin.so (deleted)"},
    };
    for (const auto &replaced : cases) {
        SCOPED_TRACE(replaced.label);
        copy_.add(SNAG_CODE_PLUGIN, "plugin.so");
        const background_program program = start({plugin_});
        ASSERT_TRUE(program.ready());
        fs::remove(plugin_);
        if (replaced.replacement != nullptr) {
            // The same table, described otherwise.
            copy_.add(SNAG_CODE_PLUGIN_REPLACEMENT, replaced.replacement);
        }
        const std::vector<std::string> codes = joined(disk_codes, plug_codes);
        const auto run = read_process(program, codes);
        if (run.status == 0) {
            EXPECT_EQ(run.err, "");
            EXPECT_EQ(run.out, output_from_files({disk_errors, plugin_errors}, codes));
        } else {
            EXPECT_EQ(run.status, 1) << run.err;
            EXPECT_EQ(run.out, output_from_files({disk_errors}, codes));
            EXPECT_EQ(run.err.rfind("snag-code: warning: ", 0), 0U) << run.err;
            EXPECT_NE(run.err.find(plugin_), std::string::npos) << run.err;
            EXPECT_NE(run.err.find(" of process " + program.pid()), std::string::npos) << run.err;
            EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
        }
        fs::remove(copy_.path() / "plugin.so (deleted)");
    }
}

#endif

} // namespace

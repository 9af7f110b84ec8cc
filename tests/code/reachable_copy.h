// SPDX-License-Identifier: MIT
// Running the build's programs as another user. The build tree may lie in a
// directory that only its owner can enter (root's home is one), so a test that
// runs something as another user runs private copies of it and of what it
// loads, in a temporary directory that every user can reach.
#pragma once

#include "scratch_dir.h"

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace snag_code_test {

// The user that tests run programs as when they run as root.
constexpr uid_t nobody = 65534;

// Runs in a child before exec: becomes nobody, without root's groups, in a
// directory that nobody can enter; ends the child with 126 when it cannot.
void become_nobody();

class reachable_copy {
  public:
    // A new directory, readable and searchable by all, holding lib/ with a
    // copy of libsnag.so.0.
    reachable_copy();

    // Copies file into the directory as name, readable and runnable by all:
    // its path.
    std::string add(const std::filesystem::path &file, const std::string &name);
    // A copy of snag-code, which finds the copied library when run with
    // environment(), and no installed descriptions.
    std::string snag_code();
    std::string library_dir() const { return (dir_.path() / "lib").string(); }
    // What a program run from here adds to the environment: the copied
    // library's directory, and in a build with coverage counters a directory for
    // them that every user can write (another user cannot write the build
    // tree's; that run's counts are left out).
    std::vector<std::string> environment() const;
    const std::filesystem::path &path() const { return dir_.path(); }

    // Empty when nobody can run what is here, or else why not: a directory on
    // the way that others cannot search (a private TMPDIR, say), or no
    // user nobody to become (in a user namespace that does not map it).
    std::string why_nobody_cannot_run_it() const;

  private:
    snag_test::scratch_dir dir_;
};

} // namespace snag_code_test

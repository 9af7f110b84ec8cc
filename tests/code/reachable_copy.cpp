// SPDX-License-Identifier: MIT
#include "reachable_copy.h"

#include "child_process.h"

#include <grp.h>
#include <unistd.h>

namespace snag_code_test {

namespace fs = std::filesystem;

namespace {

// Builds a small tree of copies that another user can run, and finds out whether that user really
// can. The constructor opens the directory and puts the library in place, add() brings in further
// files, and environment() points the loader at the copied library. The final check looks at the
// path first, then tries the change of user in a child.
constexpr fs::perms reachable = fs::perms::owner_all | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read |
                                fs::perms::others_exec;

} // namespace

void become_nobody() {
    // The order matters: once setuid has given up root, the groups could no longer be changed.
    // _exit keeps the child from running the exit handlers and flushing the buffers it inherited
    // from the test.
    if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0 ||
        chdir("/") != 0) {
        _exit(126);
    }
}

reachable_copy::reachable_copy() {
    // Set explicitly, as the umask may narrow the mode of a new directory.
    fs::permissions(dir_.path(), reachable);
    fs::create_directory(dir_.path() / "lib");
    fs::create_directory(dir_.path() / "bin");
    fs::permissions(dir_.path() / "lib", reachable);
    fs::permissions(dir_.path() / "bin", reachable);
    add(SNAG_CODE_LIBRARY, "lib/" SNAG_CODE_LIBRARY_SONAME);
#ifdef SNAG_COVERAGE
    fs::create_directory(dir_.path() / "counters");
    fs::permissions(dir_.path() / "counters", fs::perms::all);
#endif
}

std::vector<std::string> reachable_copy::environment() const {
    std::vector<std::string> added = {"LD_LIBRARY_PATH=" + library_dir()};
#ifdef SNAG_COVERAGE
    added.push_back("GCOV_PREFIX=" + (dir_.path() / "counters").string());
#endif
    return added;
}

std::string reachable_copy::add(const fs::path &file, const std::string &name) {
    const fs::path copy = dir_.path() / name;
    fs::copy_file(file, copy, fs::copy_options::overwrite_existing);
    fs::permissions(copy, reachable);
    return copy.string();
}

std::string reachable_copy::snag_code() {
    // In a bin/ of its own: the installed descriptions would be in the
    // directory's share/, which does not exist.
    return add(SNAG_CODE, "bin/snag-code");
}

std::string reachable_copy::why_nobody_cannot_run_it() const {
    for (fs::path directory = dir_.path(); !directory.empty();
         directory = directory.parent_path()) {
        if ((fs::status(directory).permissions() & fs::perms::others_exec) == fs::perms::none) {
            return "others cannot search the directory " + directory.string();
        }
        // The parent of the root is the root itself, so without this the walk would never end.
        if (directory == directory.root_path()) {
            break;
        }
    }
    // Changing user cannot be undone, so a child tries it and reports by its exit status: 0, or
    // 126 from become_nobody().
    const pid_t child = fork();
    if (child == 0) {
        become_nobody();
        _exit(0);
    }
    if (snag_test::wait_for(child) != 0) {
        return "this process cannot become the user nobody (" + std::to_string(nobody) + ")";
    }
    return "";
}

} // namespace snag_code_test

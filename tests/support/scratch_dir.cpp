// SPDX-License-Identifier: MIT
// Scratch directories and whole files; see scratch_dir.h.
#include "scratch_dir.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace snag_test {

namespace fs = std::filesystem;

// Makes a uniquely named directory that is removed with its owner, and reads or writes whole files
// in binary mode, so that no byte is translated.
scratch_dir::scratch_dir() {
    // temp_directory_path reads TMPDIR first.
    std::string pattern = (fs::temp_directory_path() / "snag-test.XXXXXX").string();
    // mkdtemp writes the chosen name over the Xs in place, so pattern then holds the real path.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed for " + pattern);
    }
    path_ = pattern;
}

scratch_dir::~scratch_dir() {
    // An exception must not leave the destructor, so a failed removal is dropped here.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

std::string contents_of(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path &path, const std::string &contents) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << contents;
}

} // namespace snag_test

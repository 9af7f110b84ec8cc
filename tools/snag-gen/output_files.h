// Writes a set of files all or nothing.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace snag_gen {

struct OutputFile {
    std::string path;
    std::string contents;
};

// Why a file could not be written.
class OutputError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Writes every file to a temporary file beside it, then renames each into
// place, so that an existing file is never left half-written. When writing
// any of them fails, none is renamed and OutputError is thrown.
void write_files(const std::vector<OutputFile> &files);

} // namespace snag_gen

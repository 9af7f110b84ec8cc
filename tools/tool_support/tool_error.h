// SPDX-License-Identifier: MIT
// What stops either tool: the one base of every error that a tool's main
// says on standard error and ends with.
#pragma once

#include <stdexcept>
#include <string>

namespace snag_tools {

// Both tools end with 2 for the same bad input: a command line, or a file
// read, that is wrong or unreadable.
constexpr int exit_bad_input = 2;

class tool_error : public std::runtime_error {
  public:
    // How the message is said: after the program's name ("PROGRAM: WHAT"),
    // alone when it begins with its own place ("FILE:LINE: WHAT"), or after
    // the program's name and followed by "Try 'PROGRAM --help'.", for a
    // command line that the tool cannot take.
    enum class form { after_program, located, usage };

    explicit tool_error(const std::string &what, form shown = form::after_program,
                        int status = exit_bad_input)
        : std::runtime_error(what), shown_(shown), status_(status) {}

    // What the tool exits with.
    int status() const { return status_; }

    // The lines that the tool prints on standard error.
    std::string text(const std::string &program) const {
        if (shown_ == form::located) {
            return std::string(what()) + "\n";
        }
        return program + ": " + what() + "\n" +
               (shown_ == form::usage ? "Try '" + program + " --help'.\n" : "");
    }

  private:
    form shown_;
    int status_;
};

} // namespace snag_tools

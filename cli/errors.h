#pragma once

// The failures of the command-line tool, each with its exit status. Apart from the text reading
// so that the platform and file code can throw them without it.

#include <stdexcept>
#include <string>

namespace cli {

// Input the tools cannot take (exit status 1). The text already names the place. A `located`
// one starts with it in the form that editors and build logs follow, "font.txt:3:5: ...",
// and is shown as it is; any other ("argument 2, column 5: ...") after the program's name.
class BadInput : public std::runtime_error {
public:
    explicit BadInput(const std::string& message, bool located = false)
        : std::runtime_error(message), m_located(located) {}
    bool located() const { return m_located; }

private:
    bool m_located;
};

// An option value the tools cannot take, found after the argument parser accepted it (exit
// status 2).
class BadUsage : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A file or stream that cannot be read or written (exit status 1).
class IoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace cli

#pragma once

// Text at the edges of the command-line tool. The core works on Windows-1251 bytes; files,
// pipes and arguments carry UTF-8. Input is read and output written line by line through
// fixed buffers, so a long font table costs no more memory than its longest line.

#include <cstddef>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// Input the tools cannot take (exit status 1). The text already names the place:
// "line 3, column 5: ...".
class BadInput : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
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

struct TextError {
    std::size_t column;  // 1-based, in characters
    std::string reason;
};

// Converts UTF-8 into Windows-1251, replacing the contents of `out`. Fails at the first byte
// that is not UTF-8 and at the first character the code page lacks.
std::optional<TextError> Utf8ToCp1251(std::string_view utf8, std::string& out);

// Appends the UTF-8 form of Windows-1251 text to `out`.
void AppendCp1251AsUtf8(std::string_view cp1251, std::string& out);

// "line 3, column 5: reason", the form every input error takes.
std::string DescribeAt(std::string_view place, const TextError& error);

// Reads LF-terminated lines. A CR before the LF goes too, so files written on Windows read
// the same, and a UTF-8 byte order mark at the very start is skipped. As in the window's
// line view, text after the last LF is a line only when it is not empty.
class LineReader {
public:
    // `name` is used in read errors only.
    LineReader(std::FILE* file, std::string name);

    // The next line without its line end; false once the input is exhausted.
    bool Next(std::string& line);
    // The 1-based number of the line that Next returned last.
    std::size_t LineNumber() const { return m_lineNumber; }

private:
    bool Fill();

    std::FILE* m_file;
    std::string m_name;
    std::vector<char> m_buffer;
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
    bool m_eof = false;
    std::size_t m_lineNumber = 0;
};

// Writes lines, each followed by LF, through a buffer. A line is handed over whole, so when a
// run stops on bad input the lines written so far are complete; Flush must be called before
// the error is reported.
class LineWriter {
public:
    explicit LineWriter(std::FILE* file);

    void Write(std::string_view line);
    // Writes any text as it is (the digit drawing, which brings its own line ends).
    void WriteRaw(std::string_view text);
    void Flush();

private:
    std::FILE* m_file;
    std::string m_buffer;
};

}  // namespace cli

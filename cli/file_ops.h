#pragma once

// The file-system steps of rewriting a file in place, behind a narrow interface so that each
// platform keeps its own calls here. Failures throw cli::IoError with a message that names the
// file; until Commit has returned, the original file is untouched.

#include <cstdio>
#include <optional>
#include <string>

namespace cli {

// Which file an open stream or a path is, for telling when two names mean one file.
struct FileIdentity {
    unsigned long long device = 0;
    unsigned long long inode = 0;

    bool operator==(const FileIdentity&) const = default;
};

// Of a regular file only: pipes and terminals have no identity worth comparing.
std::optional<FileIdentity> IdentityOf(std::FILE* file);
std::optional<FileIdentity> IdentityOfPath(const std::string& path);

// Bytes in and out as they are, with no line-end translation.
void UseBinaryMode(std::FILE* file);

// std::fopen(path, "rb") by a UTF-8 name, which Windows's C runtime would read in the ANSI
// code page. Sets errno on failure.
std::FILE* OpenToRead(const std::string& path);

// A new file beside `target` that takes its place on Commit, with the target's permissions.
// A symbolic link is followed, so the link stays and the file it names is replaced.
class Replacement {
public:
    explicit Replacement(const std::string& target);
    ~Replacement();
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;

    // The original, to read from, and the new file, to write to.
    std::FILE* original() const { return m_original; }
    std::FILE* stream() const { return m_stream; }

    // Writes the new file through to the disk and renames it over the target; with `backup`,
    // the old file stays under that name (an older one there is replaced).
    void Commit(const std::optional<std::string>& backup);

private:
    std::string m_target;  // the file itself, links resolved
    std::string m_name;    // as given, for messages
    std::string m_temporary;
    std::FILE* m_original = nullptr;
    std::FILE* m_stream = nullptr;
};

}  // namespace cli

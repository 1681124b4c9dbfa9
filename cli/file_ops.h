#pragma once

// The file-system steps of rewriting a file in place, behind a narrow interface so that each
// platform keeps its own calls here. Failures throw cli::IoError with a message that names the
// file; until Commit has returned, the original file is untouched.

#include <cstdint>
#include <optional>
#include <string>

#include "cli/platform.h"

namespace cli {

// Which file a path is, for telling when two names given to -i mean one file.
struct FileIdentity {
    unsigned long long device = 0;
    unsigned long long inode = 0;

    bool operator==(const FileIdentity&) const = default;
};

// Of a regular file only: pipes and terminals have no identity worth comparing.
std::optional<FileIdentity> IdentityOfPath(const std::string& path);

// A file that -i may rewrite, opened to read, so that --check -i takes and refuses the same
// files as -i. Throws IoError, naming `path`, for a file that cannot be opened and for anything
// that is not a regular file, without waiting on a FIFO or acting on a device. The caller
// closes it with platform::Close.
platform::Handle OpenRegularToRead(const std::string& path);

// A new file beside `target` that takes its place on Commit, with the target's owner (where
// the user may give it), permissions, ACL and extended attributes. A symbolic link is followed,
// so the link stays and the file it names is replaced. A hard link is not: its other names keep
// the old file, as with sed -i. The new file is removed on any failure, and on POSIX also when
// a signal such as SIGINT or SIGTERM ends the process.
class Replacement {
public:
    explicit Replacement(const std::string& target);
    ~Replacement();
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;

    // The original, to read from, and the new file, to write to with platform::WriteAll.
    platform::Handle original() const { return m_original; }
    platform::Handle output() const { return m_output; }

    // How many names the original has; above 1, the others will not see the new content.
    std::uint64_t links() const { return m_links; }

    // Writes the new file through to the disk and renames it over the target; with `backup`,
    // the old file stays under that name (an older one there is replaced).
    void Commit(const std::optional<std::string>& backup);

private:
    static constexpr platform::Handle kNoHandle = -1;

    std::string m_target;  // the file itself, links resolved
    std::string m_name;    // as given, for messages
    std::string m_temporary;
    platform::Handle m_original = kNoHandle;
    platform::Handle m_output = kNoHandle;
    std::uint64_t m_links = 1;

    // Closes and removes the new file, when there is one.
    void Discard();
};

}  // namespace cli

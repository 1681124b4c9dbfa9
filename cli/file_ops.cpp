#include "cli/file_ops.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cli/text_io.h"

namespace cli {

namespace {

std::string Failure(const std::string& what, const std::string& name) {
    return what + " " + name + ": " + std::strerror(errno);
}

std::optional<FileIdentity> IdentityOfStat(const struct stat& st) {
    if (!S_ISREG(st.st_mode)) return std::nullopt;
    return FileIdentity{static_cast<unsigned long long>(st.st_dev),
                        static_cast<unsigned long long>(st.st_ino)};
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// A new, empty file in `folder` whose name starts like `base`; returns its descriptor.
int CreateTemporary(const std::string& near, std::string& path) {
    const std::size_t slash = near.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : near.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? near : near.substr(slash + 1);
    std::vector<char> pattern(folder.begin(), folder.end());
    const std::string tail = "." + base + ".XXXXXX";
    pattern.insert(pattern.end(), tail.begin(), tail.end());
    pattern.push_back('\0');
    const int fd = mkstemp(pattern.data());
    if (fd >= 0) path = pattern.data();
    return fd;
}

void SyncFolder(const std::string& path) {
    // Makes the rename itself durable; a file system that cannot sync a folder still has the
    // new file in place, so a failure here is no failure of the rewrite.
    const int fd = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// Writes `file` through to the disk and closes it; false with errno set when that fails.
bool CloseDurably(std::FILE* file) {
    bool ok = std::fflush(file) == 0 && fsync(fileno(file)) == 0;
    const int error = errno;
    ok = std::fclose(file) == 0 && ok;
    if (!ok && errno == 0) errno = error;
    return ok;
}

// The old file under a second name: a hard link where the file system has them, else a copy.
void KeepBackup(const std::string& target, const std::string& backup, std::FILE* original) {
    std::string temporary;
    const int fd = CreateTemporary(backup, temporary);
    if (fd < 0) throw IoError(Failure("cannot write the backup", backup));
    close(fd);
    unlink(temporary.c_str());
    if (link(target.c_str(), temporary.c_str()) != 0) {
        const int out = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        std::FILE* copy = out >= 0 ? fdopen(out, "wb") : nullptr;
        if (copy == nullptr) throw IoError(Failure("cannot write the backup", backup));
        struct stat st {};
        if (fstat(fileno(original), &st) == 0) fchmod(out, st.st_mode & 07777);
        std::rewind(original);
        std::vector<char> buffer(1 << 16);
        bool ok = true;
        std::size_t n;
        while (ok && (n = std::fread(buffer.data(), 1, buffer.size(), original)) > 0) {
            ok = std::fwrite(buffer.data(), 1, n, copy) == n;
        }
        ok = ok && !std::ferror(original);
        if (!CloseDurably(copy) || !ok) {
            const int error = errno;
            unlink(temporary.c_str());
            errno = error;
            throw IoError(Failure("cannot write the backup", backup));
        }
    }
    if (rename(temporary.c_str(), backup.c_str()) != 0) {
        const int error = errno;
        unlink(temporary.c_str());
        errno = error;
        throw IoError(Failure("cannot write the backup", backup));
    }
}

}  // namespace

std::optional<FileIdentity> IdentityOf(std::FILE* file) {
    struct stat st {};
    if (fstat(fileno(file), &st) != 0) return std::nullopt;
    return IdentityOfStat(st);
}

std::optional<FileIdentity> IdentityOfPath(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return std::nullopt;
    return IdentityOfStat(st);
}

void UseBinaryMode(std::FILE*) {}

std::FILE* OpenToRead(const std::string& path) {
    return std::fopen(path.c_str(), "rb");
}

Replacement::Replacement(const std::string& target) : m_name(target) {
    char resolved[PATH_MAX];
    if (realpath(target.c_str(), resolved) == nullptr) {
        throw IoError(Failure("cannot open", target));
    }
    m_target = resolved;
    m_original = std::fopen(m_target.c_str(), "rb");
    if (m_original == nullptr) throw IoError(Failure("cannot open", target));
    struct stat st {};
    if (fstat(fileno(m_original), &st) != 0) {
        std::fclose(m_original);
        throw IoError(Failure("cannot open", target));
    }
    if (!S_ISREG(st.st_mode)) {
        std::fclose(m_original);
        throw IoError("cannot rewrite " + target + " in place: not a regular file");
    }
    const int fd = CreateTemporary(m_target, m_temporary);
    if (fd < 0) {
        const int error = errno;
        std::fclose(m_original);
        errno = error;
        throw IoError(Failure("cannot write a file beside", target));
    }
    // Before any byte is written, so that a file that may not keep them fails now. The owner
    // can change only for root; anyone else's new file is theirs, as with any editor.
    if (fchmod(fd, st.st_mode & 07777) != 0) {
        const int error = errno;
        close(fd);
        unlink(m_temporary.c_str());
        std::fclose(m_original);
        errno = error;
        throw IoError(Failure("cannot write a file beside", target));
    }
    if (geteuid() == 0) (void)fchown(fd, st.st_uid, st.st_gid);
    m_stream = fdopen(fd, "wb");
    if (m_stream == nullptr) {
        close(fd);
        unlink(m_temporary.c_str());
        std::fclose(m_original);
        throw IoError(Failure("cannot write a file beside", target));
    }
}

Replacement::~Replacement() {
    if (m_stream != nullptr) {
        std::fclose(m_stream);
        unlink(m_temporary.c_str());
    }
    if (m_original != nullptr) std::fclose(m_original);
}

void Replacement::Commit(const std::optional<std::string>& backup) {
    std::FILE* stream = m_stream;
    m_stream = nullptr;
    if (!CloseDurably(stream)) {
        const int error = errno;
        unlink(m_temporary.c_str());
        errno = error;
        throw IoError(Failure("cannot write", m_name));
    }
    try {
        if (backup) KeepBackup(m_target, *backup, m_original);
    } catch (...) {
        unlink(m_temporary.c_str());
        throw;
    }
    if (rename(m_temporary.c_str(), m_target.c_str()) != 0) {
        const int error = errno;
        unlink(m_temporary.c_str());
        errno = error;
        throw IoError(Failure("cannot replace", m_name));
    }
    SyncFolder(m_target);
}

}  // namespace cli

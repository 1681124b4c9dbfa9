#include "cli/file_ops.h"

#include <acl/libacl.h>
#include <attr/libattr.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cli/errors.h"
#include "cli/platform.h"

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

// ---------------------------------------------------------------------------------------------
// Temporary files that a signal must not leave behind. A run over a large file is the one a
// user interrupts, and its half-written copy would be as large. The handler can only call
// async-signal-safe functions, so the names wait for it in fixed buffers, each written only
// while the signals are held and so never seen half-written.

struct Pending {
    char path[PATH_MAX + 16];
    volatile std::sig_atomic_t armed;
};

// A new file and its backup on the way can exist at once; the rest is room to spare.
Pending g_pending[4];

// Those whose default action ends the process and that come from outside it: Ctrl+C, a closed
// terminal, kill, the limits of ulimit -t and -f, a reader gone from a pipe, a timer.
constexpr int kFatalSignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGPIPE, SIGALRM,   SIGTERM,
                                 SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF};

sigset_t FatalSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int s : kFatalSignals) sigaddset(&set, s);
    return set;
}

void RemovePendingAndDie(int signal) {
    for (Pending& p : g_pending) {
        if (p.armed) unlink(p.path);
    }
    // Raised again with its default action, once the handler returns and the signal is no
    // longer held, so that whoever waits for the process sees it end by that signal.
    struct sigaction original {};
    original.sa_handler = SIG_DFL;
    sigemptyset(&original.sa_mask);
    sigaction(signal, &original, nullptr);
    raise(signal);
}

void CatchFatalSignals() {
    static bool caught = false;
    if (caught) return;
    caught = true;
    struct sigaction action {};
    action.sa_handler = RemovePendingAndDie;
    action.sa_mask = FatalSignals();
    for (const int s : kFatalSignals) {
        struct sigaction before {};
        // A signal ignored by whoever started the program (nohup, trap '' TERM) stays
        // ignored: a write past ulimit -f then fails with EFBIG and takes the usual way out.
        if (sigaction(s, nullptr, &before) == 0 && before.sa_handler != SIG_IGN) {
            sigaction(s, &action, nullptr);
        }
    }
}

// Keeps the fatal signals waiting while a temporary file comes or goes together with its
// registration: between the two, a signal would leave the file, or remove a name reused since.
class SignalsHeld {
public:
    SignalsHeld() {
        const sigset_t set = FatalSignals();
        sigprocmask(SIG_BLOCK, &set, &m_before);
    }
    ~SignalsHeld() {
        const int error = errno;
        sigprocmask(SIG_SETMASK, &m_before, nullptr);
        errno = error;
    }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t m_before;
};

void Arm(const std::string& path) {
    for (Pending& p : g_pending) {
        if (!p.armed && path.size() < sizeof p.path) {
            std::memcpy(p.path, path.c_str(), path.size() + 1);
            p.armed = 1;
            return;
        }
    }
}

void Disarm(const std::string& path) {
    for (Pending& p : g_pending) {
        if (p.armed && path == p.path) {
            p.armed = 0;
            return;
        }
    }
}

// A new, empty file in `folder`; its descriptor, or -1 with errno set. The name is short, so
// that any name that fits the folder leaves room for it.
int CreateTemporary(const std::string& folder, std::string& path) {
    std::string pattern = folder + (folder.back() == '/' ? "" : "/") + ".dcXXXXXX";
    CatchFatalSignals();
    SignalsHeld held;
    const int fd = mkstemp(pattern.data());
    if (fd < 0) return -1;
    path = pattern;
    Arm(path);
    return fd;
}

// Keeps errno, for the message of the failure that led here.
void RemoveTemporary(const std::string& path) {
    const int error = errno;
    {
        SignalsHeld held;
        unlink(path.c_str());
        Disarm(path);
    }
    errno = error;
}

// Renames the temporary file `path` to `name`; false with errno set.
bool PutInPlace(const std::string& path, const std::string& name) {
    SignalsHeld held;
    if (rename(path.c_str(), name.c_str()) != 0) return false;
    // rename does nothing, and succeeds, when both names are already one file: a backup that is
    // a hard link of the file, which then already holds the old content.
    struct stat left {};
    if (lstat(path.c_str(), &left) == 0) unlink(path.c_str());
    Disarm(path);
    return true;
}

// ---------------------------------------------------------------------------------------------
// What the new file takes over from the old one

bool Unsupported(int error) {
    return error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS;
}

// The access ACL, as gnulib's qcopy_acl copies it: a file system without ACLs has none to
// lose, and one that refuses them loses nothing while the ACL says no more than the mode.
bool CopyAcl(int from, int to) {
    acl_t acl = acl_get_fd(from);
    if (acl == nullptr) return Unsupported(errno);
    // Set even when it says no more than the mode: the new file may have taken entries from
    // the folder's default ACL, which the old one did not have.
    const bool ok =
        acl_set_fd(to, acl) == 0 || (Unsupported(errno) && acl_equiv_mode(acl, nullptr) == 0);
    const int error = errno;
    acl_free(acl);
    errno = error;
    return ok;
}

// Attributes outside user.* that the user may not read or set are those of root's own
// namespaces (trusted.*, security.capability); losing them is what already happens to the
// set-user-ID bit of a file whose owner cannot be kept.
bool Forgiven(const char* name, int error) {
    return Unsupported(error) ||
           ((error == EPERM || error == EACCES) && std::strncmp(name, "user.", 5) != 0);
}

// Every extended attribute but the ACLs, which CopyAcl has put in place, and those that
// /etc/xattr.conf says a copy must skip (ones that only the kernel writes, say). False with
// errno set and the attribute named in `failed`.
bool CopyAttributes(int from, int to, std::string& failed) {
    std::vector<char> names;
    for (;;) {
        const ssize_t size = flistxattr(from, nullptr, 0);
        if (size < 0) return Unsupported(errno);
        if (size == 0) return true;
        names.resize(static_cast<std::size_t>(size));
        const ssize_t got = flistxattr(from, names.data(), names.size());
        if (got >= 0) {
            names.resize(static_cast<std::size_t>(got));
            break;
        }
        // Another attribute came between the two calls.
        if (errno != ERANGE) return false;
    }
    std::vector<char> value;
    for (std::size_t at = 0; at < names.size(); at += std::strlen(names.data() + at) + 1) {
        const char* name = names.data() + at;
        if (*name == '\0' || std::strcmp(name, "system.posix_acl_access") == 0 ||
            std::strcmp(name, "system.posix_acl_default") == 0 ||
            attr_copy_action(name, nullptr) == ATTR_ACTION_SKIP) {
            continue;
        }
        ssize_t length;
        for (;;) {
            length = fgetxattr(from, name, nullptr, 0);
            if (length < 0) break;
            value.resize(static_cast<std::size_t>(length) + 1);
            length = fgetxattr(from, name, value.data(), value.size());
            if (length >= 0 || errno != ERANGE) break;
        }
        if (length < 0) {
            // ENODATA: removed since the list was read.
            if (errno == ENODATA || Forgiven(name, errno)) continue;
            failed = name;
            return false;
        }
        if (fsetxattr(to, name, value.data(), static_cast<std::size_t>(length), 0) != 0 &&
            !Forgiven(name, errno)) {
            failed = name;
            return false;
        }
    }
    return true;
}

// Owner, mode, ACL and extended attributes of `from` onto `to`, after the last byte has been
// written: the kernel clears set-user-ID, set-group-ID and file capabilities on a change of
// owner and on a write by anyone without CAP_FSETID, so the owner comes first and the rest
// after it and after the content.
void KeepMetadata(int from, int to, const std::string& name) {
    struct stat old {};
    if (fstat(from, &old) != 0) throw IoError(Failure("cannot read", name));
    // Only root may give a file away; anyone may keep a group of their own.
    if (fchown(to, old.st_uid, old.st_gid) != 0) {
        (void)fchown(to, static_cast<uid_t>(-1), old.st_gid);
    }
    struct stat now {};
    if (fstat(to, &now) != 0) throw IoError(Failure("cannot keep the permissions of", name));
    mode_t mode = old.st_mode & 07777;
    // A program that runs as its owner or group must not come to run as someone else's.
    if (now.st_uid != old.st_uid) mode &= ~static_cast<mode_t>(S_ISUID);
    if (now.st_gid != old.st_gid) mode &= ~static_cast<mode_t>(S_ISGID);
    if (fchmod(to, mode) != 0) throw IoError(Failure("cannot keep the permissions of", name));
    if (!CopyAcl(from, to)) throw IoError(Failure("cannot keep the ACL of", name));
    std::string attribute;
    if (!CopyAttributes(from, to, attribute)) {
        throw IoError(Failure("cannot keep the extended attribute " + attribute + " of", name));
    }
}

[[noreturn]] void NotRegular(const std::string& name) {
    throw IoError("cannot rewrite " + name + " in place: not a regular file");
}

// `path` opened to read if it is a regular file; messages name `name`. The type is looked at
// before the open, which would wait for a writer on a FIFO and may act on a device (a serial
// port's DTR line resets the board behind it), and again on what was opened, in case the name
// has changed in between; O_NONBLOCK makes that open return at once whatever it finds.
int OpenRegular(const std::string& path, const std::string& name) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) throw IoError(Failure("cannot open", name));
    if (!S_ISREG(st.st_mode)) NotRegular(name);
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) throw IoError(Failure("cannot open", name));
    if (fstat(fd, &st) != 0) {
        const std::string message = Failure("cannot open", name);
        close(fd);
        throw IoError(message);
    }
    if (!S_ISREG(st.st_mode)) {
        close(fd);
        NotRegular(name);
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const std::string message = Failure("cannot open", name);
        close(fd);
        throw IoError(message);
    }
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

// Writes `fd` through to the disk and closes it; false with errno set when that fails.
bool CloseDurably(int fd) {
    const bool synced = fsync(fd) == 0;
    const int error = errno;
    const bool closed = close(fd) == 0;
    if (!synced) errno = error;
    return synced && closed;
}

// All of `from`, from its start, onto `to`; false with errno set.
bool CopyContent(int from, int to) {
    if (lseek(from, 0, SEEK_SET) != 0) return false;
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t n = read(from, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n == 0;
        const std::string reason =
            platform::WriteAll(to, buffer.data(), static_cast<std::size_t>(n));
        if (!reason.empty()) return false;
    }
}

// The old file under a second name: a hard link where the file system has them, else a copy.
void KeepBackup(const std::string& target, const std::string& backup, int original) {
    std::string temporary;
    const int fd = CreateTemporary(FolderOf(backup), temporary);
    if (fd < 0) throw IoError(Failure("cannot write the backup", backup));
    close(fd);
    try {
        unlink(temporary.c_str());
        if (link(target.c_str(), temporary.c_str()) != 0) {
            const int copy = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (copy < 0) throw IoError(Failure("cannot write the backup", backup));
            const bool ok = CopyContent(original, copy);
            if (ok) {
                try {
                    KeepMetadata(original, copy, backup);
                } catch (...) {
                    close(copy);
                    throw;
                }
            }
            const int error = errno;
            if (!CloseDurably(copy) || !ok) {
                if (!ok) errno = error;
                throw IoError(Failure("cannot write the backup", backup));
            }
        }
        if (!PutInPlace(temporary, backup)) {
            throw IoError(Failure("cannot write the backup", backup));
        }
    } catch (...) {
        RemoveTemporary(temporary);
        throw;
    }
}

}  // namespace

std::optional<FileIdentity> IdentityOfPath(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return std::nullopt;
    return IdentityOfStat(st);
}

platform::Handle OpenRegularToRead(const std::string& path) {
    return OpenRegular(path, path);
}

Replacement::Replacement(const std::string& target) : m_name(target) {
    char resolved[PATH_MAX];
    if (realpath(target.c_str(), resolved) == nullptr) {
        throw IoError(Failure("cannot open", target));
    }
    m_target = resolved;
    m_original = OpenRegular(m_target, target);
    struct stat st {};
    if (fstat(m_original, &st) != 0) {
        const std::string message = Failure("cannot open", target);
        close(m_original);
        throw IoError(message);
    }
    m_links = st.st_nlink;
    m_output = CreateTemporary(FolderOf(m_target), m_temporary);
    if (m_output < 0) {
        const std::string message = Failure("cannot write a file beside", target);
        close(m_original);
        throw IoError(message);
    }
}

Replacement::~Replacement() {
    Discard();
    if (m_original != kNoHandle) close(m_original);
}

void Replacement::Discard() {
    if (m_output != kNoHandle) {
        close(m_output);
        m_output = kNoHandle;
    }
    if (!m_temporary.empty()) {
        RemoveTemporary(m_temporary);
        m_temporary.clear();
    }
}

void Replacement::Commit(const std::optional<std::string>& backup) {
    try {
        KeepMetadata(m_original, m_output, m_name);
        const int output = m_output;
        m_output = kNoHandle;
        if (!CloseDurably(output)) throw IoError(Failure("cannot write", m_name));
        if (backup) KeepBackup(m_target, *backup, m_original);
        if (!PutInPlace(m_temporary, m_target)) throw IoError(Failure("cannot replace", m_name));
    } catch (...) {
        Discard();
        throw;
    }
    m_temporary.clear();
    SyncFolder(m_target);
}

}  // namespace cli

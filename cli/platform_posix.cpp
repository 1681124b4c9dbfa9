/*
 * Implements the platform interface with direct system calls on POSIX descriptors. Opening,
 * reading and writing start again when a signal interrupts them. Failures to open or read are
 * thrown as IoError, a write failure is returned as text, and the queries answer false or 0.
 */
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/errors.h"
#include "cli/message.h"
#include "cli/platform.h"

namespace cli::platform {

void PrepareProcess(int&, char**&) {}

Handle OpenForReading(const std::string& path) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) throw IoError("cannot open " + Printable(path) + ": " + std::strerror(errno));
    return fd;
}

void Close(Handle handle) {
    ::close(handle);
}

std::size_t ReadSome(Handle handle, char* data, std::size_t size, const std::string& name) {
    for (;;) {
        const ssize_t got = ::read(handle, data, size);
        // A short read is returned as it is; only 0 means the end.
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno != EINTR) throw IoError("cannot read " + name + ": " + std::strerror(errno));
    }
}

std::string WriteAll(Handle handle, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t put = ::write(handle, data, size);
        if (put < 0) {
            if (errno == EINTR) continue;
            return std::strerror(errno);
        }
        // write may take fewer bytes than asked: if 4 of 10 go out, the next round sends the other
        // 6.
        data += put;
        size -= static_cast<std::size_t>(put);
    }
    return {};
}

bool IsTerminal(Handle handle) {
    return ::isatty(handle) == 1;
}

std::size_t TerminalWidth(Handle handle) {
    winsize size{};
    if (::ioctl(handle, TIOCGWINSZ, &size) != 0) return 0;
    return size.ws_col;
}

bool SameRegularFile(Handle a, Handle b) {
    struct stat sa {};
    struct stat sb {};
    if (::fstat(a, &sa) != 0 || ::fstat(b, &sb) != 0) return false;
    // Inode numbers repeat across file systems, so the device must match too. Checking the type of
    // one side is enough, since equal pairs are the same file.
    return S_ISREG(sa.st_mode) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace cli::platform

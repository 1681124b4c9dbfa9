// The file-system steps of rewriting a file in place, with Windows's calls. The new file is
// written beside the old one and put in its place by ReplaceFileW, which keeps the old file's
// attributes, security and creation time on the new one; where the file system cannot do
// that (FAT, some network shares), MoveFileExW replaces it in one rename.

#include <windows.h>
// After windows.h, whose types they use.
#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "cli/errors.h"
#include "cli/file_ops.h"
#include "cli/wide_text_windows.h"

namespace cli {

namespace {

using windows::Narrow;
using windows::Widen;

// The reason for a failed Windows call, in the words that the POSIX side uses for the same
// failure; Windows's own message texts come in the user's language and ANSI code page.
std::string Reason(DWORD error) {
    int code = EIO;
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
            code = ENOENT;
            break;
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_UNABLE_TO_REMOVE_REPLACED:
            code = EACCES;
            break;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            code = ENOSPC;
            break;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            code = EEXIST;
            break;
        default:
            break;
    }
    return std::string(std::strerror(code)) + " (Windows error " + std::to_string(error) + ")";
}

std::string Failure(const std::string& what, const std::string& name, DWORD error) {
    return what + " " + name + ": " + Reason(error);
}

std::optional<FileIdentity> IdentityOfHandle(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return std::nullopt;
    }
    return FileIdentity{
        info.dwVolumeSerialNumber,
        (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

// Shared for deleting too, so that the original may be replaced while it is open.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE OpenExisting(const std::wstring& path, DWORD access) {
    return CreateFileW(path.c_str(), access, kShareAll, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// The C runtime's descriptor for `handle`, which it then owns; -1, with the handle closed, on a
// failure.
int DescriptorOf(HANDLE handle, int flags) {
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY);
    if (fd < 0) CloseHandle(handle);
    return fd;
}

std::wstring FolderOf(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

// A new, empty file beside `neighbour`; its handle, and its name in `path`. The name is short,
// so that any name that fits the folder leaves room for it.
HANDLE CreateTemporary(const std::wstring& neighbour, std::wstring& path) {
    const unsigned seed = GetTickCount() ^ (GetCurrentProcessId() << 16);
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        const std::wstring name = FolderOf(neighbour) + L".dc" +
                                  std::to_wstring((seed + attempt * 7919u) % 1000000u) + L".tmp";
        HANDLE handle = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            path = name;
            return handle;
        }
        if (GetLastError() != ERROR_FILE_EXISTS) break;
    }
    return INVALID_HANDLE_VALUE;
}

// Writes `fd` through to the disk and closes it; false with the Windows error kept.
bool CloseDurably(int fd, DWORD& error) {
    bool ok = FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(fd))) != 0;
    error = ok ? ERROR_SUCCESS : GetLastError();
    if (_close(fd) != 0 && ok) {
        ok = false;
        error = ERROR_WRITE_FAULT;
    }
    if (!ok && error == ERROR_SUCCESS) error = ERROR_WRITE_FAULT;
    return ok;
}

// A copy of the old file under a second name, put there only once it is complete. Not a hard
// link as on POSIX: ReplaceFileW hands the old file's identity on to the new one, and what it
// then does to another name of the old file is not documented.
void KeepBackup(const std::wstring& target, const std::string& backup) {
    const std::wstring name = Widen(backup);
    std::wstring temporary;
    HANDLE placeholder = CreateTemporary(name, temporary);
    if (placeholder == INVALID_HANDLE_VALUE) {
        throw IoError(Failure("cannot write the backup", backup, GetLastError()));
    }
    CloseHandle(placeholder);
    if (!CopyFileW(target.c_str(), temporary.c_str(), FALSE)) {
        const DWORD error = GetLastError();
        DeleteFileW(temporary.c_str());
        throw IoError(Failure("cannot write the backup", backup, error));
    }
    if (!MoveFileExW(temporary.c_str(), name.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = GetLastError();
        DeleteFileW(temporary.c_str());
        throw IoError(Failure("cannot write the backup", backup, error));
    }
}

[[noreturn]] void NotRegular(const std::string& name) {
    throw IoError("cannot rewrite " + name + " in place: not a regular file");
}

// A file on a disk, not a folder, a console, NUL or a pipe; its information in `info`.
bool IsRegular(HANDLE handle, BY_HANDLE_FILE_INFORMATION& info) {
    return GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &info) &&
           (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace

std::optional<FileIdentity> IdentityOfPath(const std::string& path) {
    HANDLE handle = OpenExisting(Widen(path), 0);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    const auto identity = IdentityOfHandle(handle);
    CloseHandle(handle);
    return identity;
}

platform::Handle OpenRegularToRead(const std::string& path) {
    HANDLE handle = OpenExisting(Widen(path), GENERIC_READ);
    if (handle == INVALID_HANDLE_VALUE) {
        throw IoError(Failure("cannot open", path, GetLastError()));
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!IsRegular(handle, info)) {
        CloseHandle(handle);
        NotRegular(path);
    }
    const int fd = DescriptorOf(handle, _O_RDONLY);
    if (fd < 0) throw IoError(Failure("cannot open", path, ERROR_OUTOFMEMORY));
    return fd;
}

Replacement::Replacement(const std::string& target) : m_name(target) {
    const std::wstring given = Widen(target);
    HANDLE original = OpenExisting(given, GENERIC_READ);
    if (original == INVALID_HANDLE_VALUE) {
        throw IoError(Failure("cannot open", target, GetLastError()));
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!IsRegular(original, info)) {
        CloseHandle(original);
        NotRegular(target);
    }
    // Windows neither replaces nor deletes a read-only file, so the rename would fail, but
    // only once the whole new file is written; Wine lets it through, and the file loses the
    // attribute. Refused up front, as the attribute asks.
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
        CloseHandle(original);
        throw IoError("cannot rewrite " + target + " in place: the file is read-only");
    }
    m_links = info.nNumberOfLinks;
    // The file itself, with any symbolic link resolved, so that the link stays a link.
    std::wstring resolved = given;
    wchar_t buffer[MAX_PATH * 4];
    const DWORD length = GetFinalPathNameByHandleW(original, buffer, MAX_PATH * 4, 0);
    if (length > 0 && length < MAX_PATH * 4) resolved.assign(buffer, length);
    m_target = Narrow(resolved);
    m_original = DescriptorOf(original, _O_RDONLY);
    if (m_original < 0) throw IoError(Failure("cannot open", target, ERROR_OUTOFMEMORY));

    std::wstring temporary;
    HANDLE stream = CreateTemporary(resolved, temporary);
    if (stream == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        _close(m_original);
        throw IoError(Failure("cannot write a file beside", target, error));
    }
    m_temporary = Narrow(temporary);
    m_output = DescriptorOf(stream, _O_WRONLY);
    if (m_output < 0) {
        DeleteFileW(temporary.c_str());
        _close(m_original);
        throw IoError(Failure("cannot write a file beside", target, ERROR_OUTOFMEMORY));
    }
}

Replacement::~Replacement() {
    Discard();
    if (m_original != kNoHandle) _close(m_original);
}

void Replacement::Discard() {
    if (m_output != kNoHandle) {
        _close(m_output);
        m_output = kNoHandle;
    }
    if (!m_temporary.empty()) {
        DeleteFileW(Widen(m_temporary).c_str());
        m_temporary.clear();
    }
}

void Replacement::Commit(const std::optional<std::string>& backup) {
    const std::wstring temporary = Widen(m_temporary);
    const std::wstring target = Widen(m_target);
    const int output = m_output;
    m_output = kNoHandle;
    DWORD error = ERROR_SUCCESS;
    if (!CloseDurably(output, error)) {
        Discard();
        throw IoError(Failure("cannot write", m_name, error));
    }
    // Everything has been read; an open original would only stand in the way.
    _close(m_original);
    m_original = kNoHandle;
    try {
        if (backup) KeepBackup(target, *backup);
    } catch (...) {
        Discard();
        throw;
    }
    if (ReplaceFileW(target.c_str(), temporary.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                     nullptr, nullptr)) {
        m_temporary.clear();
        return;
    }
    error = GetLastError();
    // ERROR_UNABLE_TO_MOVE_REPLACEMENT(_2) leave the target as it was and the new file where
    // it was; any other failure leaves both untouched. Either way the plain move may still work.
    if (MoveFileExW(temporary.c_str(), target.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        m_temporary.clear();
        return;
    }
    Discard();
    throw IoError(Failure("cannot replace", m_name, error));
}

}  // namespace cli

// The operating-system calls on Windows. Handles are the C runtime's descriptors, in binary
// mode: the bytes are those of the file, as on POSIX. A console is the one place where text
// is not bytes: it is read and written as UTF-16 (ReadConsoleW, WriteConsoleW), which shows
// and takes every character whatever the console's code page.

#include <windows.h>
// After windows.h, whose types they use.
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "cli/errors.h"
#include "cli/message.h"
#include "cli/platform.h"
// TypedInput, which reads a console's lines as cmd's own tools do.
#include "cli/text_io.h"
#include "cli/wide_text_windows.h"

namespace cli::platform {

namespace {

using windows::Narrow;
using windows::Widen;

HANDLE OsHandle(Handle handle) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(handle));
}

bool IsConsole(HANDLE handle) {
    DWORD mode = 0;
    return GetConsoleMode(handle, &mode) != 0;
}

// What the program changed in its console, put back at exit: the console outlives it and
// belongs to the shell that started it.
struct ConsoleState {
    UINT outputCodePage = 0;
    HANDLE modeHandle = nullptr;
    DWORD mode = 0;
};
ConsoleState g_console;

std::vector<std::string> g_arguments;
std::vector<char*> g_argumentPointers;

// Typed text, converted to UTF-8, that did not fit into the caller's buffer.
std::string g_typedPending;
wchar_t g_typedHighSurrogate = 0;
TypedInput g_typed;

// The first bytes of a character that the caller's last write cut off, per console stream.
std::string g_shownPending[3];

std::size_t ReadConsoleText(HANDLE console, char* data, std::size_t size, const std::string& name) {
    while (g_typedPending.empty() && !g_typed.Ended()) {
        wchar_t wide[4096];
        DWORD start = 0;
        if (g_typedHighSurrogate != 0) {
            wide[0] = g_typedHighSurrogate;
            g_typedHighSurrogate = 0;
            start = 1;
        }
        DWORD count = 0;
        if (!ReadConsoleW(console, wide + start, 4096 - start, &count, nullptr)) {
            throw IoError("cannot read " + name + ": the console refused (error " +
                          std::to_string(GetLastError()) + ")");
        }
        const bool closed = count == 0;
        count += start;
        if (!closed && count > 0 && wide[count - 1] >= 0xD800 && wide[count - 1] < 0xDC00) {
            g_typedHighSurrogate = wide[--count];
        }
        g_typed.Take(Narrow(wide, static_cast<int>(count)), g_typedPending);
        if (closed) g_typed.Finish();
    }
    const std::size_t got = std::min(size, g_typedPending.size());
    g_typedPending.copy(data, got);
    g_typedPending.erase(0, got);
    return got;
}

// How many bytes at the end of `text` begin a UTF-8 character that the text does not finish.
std::size_t UnfinishedTail(const std::string& text) {
    const std::size_t size = text.size();
    for (std::size_t back = 1; back <= std::min<std::size_t>(3, size); ++back) {
        const auto byte = static_cast<unsigned char>(text[size - back]);
        if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? back : 0;
    }
    return 0;
}

bool WriteConsoleText(HANDLE console, const wchar_t* text, std::size_t size) {
    while (size > 0) {
        DWORD written = 0;
        const DWORD part = static_cast<DWORD>(std::min<std::size_t>(size, 1 << 15));
        if (!WriteConsoleW(console, text, part, &written, nullptr) || written == 0) return false;
        text += written;
        size -= written;
    }
    return true;
}

// The tool writes UTF-8 or, when asked to, Windows-1251; what is no UTF-8 is shown as
// Windows-1251.
bool ShowOnConsole(HANDLE console, std::string text) {
    if (text.empty()) return true;
    for (const UINT codePage : {static_cast<UINT>(CP_UTF8), 1251u}) {
        const DWORD flags = codePage == CP_UTF8 ? MB_ERR_INVALID_CHARS : 0;
        const int size = static_cast<int>(text.size());
        const int length = MultiByteToWideChar(codePage, flags, text.data(), size, nullptr, 0);
        if (length <= 0) continue;
        std::wstring wide(static_cast<std::size_t>(length), L'\0');
        MultiByteToWideChar(codePage, flags, text.data(), size, wide.data(), length);
        return WriteConsoleText(console, wide.data(), wide.size());
    }
    return false;
}

void FinishConsole() {
    for (Handle handle : {kStandardOutput, kStandardError}) {
        if (!g_shownPending[handle].empty()) {
            ShowOnConsole(OsHandle(handle), std::move(g_shownPending[handle]));
        }
    }
    if (g_console.outputCodePage != 0) SetConsoleOutputCP(g_console.outputCodePage);
    if (g_console.modeHandle != nullptr) SetConsoleMode(g_console.modeHandle, g_console.mode);
}

}  // namespace

void PrepareProcess(int& argc, char**& argv) {
    int count = 0;
    if (LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 0; i < count; ++i) {
            g_arguments.push_back(Narrow(wide[i], static_cast<int>(wcslen(wide[i]))));
        }
        LocalFree(wide);
        for (std::string& argument : g_arguments) g_argumentPointers.push_back(argument.data());
        g_argumentPointers.push_back(nullptr);
        argc = count;
        argv = g_argumentPointers.data();
    }
    for (Handle handle : {kStandardInput, kStandardOutput, kStandardError}) {
        _setmode(handle, _O_BINARY);
    }
    // Messages on standard error go through the C runtime's bytes, which a console shows in
    // its output code page.
    if (IsConsole(OsHandle(kStandardOutput)) || IsConsole(OsHandle(kStandardError))) {
        g_console.outputCodePage = GetConsoleOutputCP();
        SetConsoleOutputCP(CP_UTF8);
    }
    std::atexit(FinishConsole);
}

Handle OpenForReading(const std::string& path) {
    const std::wstring name = Widen(path);
    const int fd = _wopen(name.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (fd >= 0) return fd;
    const int error = errno;
    // Windows opens no folder as a file; POSIX opens it and fails at the first read.
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        throw IoError("cannot read " + Printable(path) + ": " + std::strerror(EISDIR));
    }
    throw IoError("cannot open " + Printable(path) + ": " + std::strerror(error));
}

void Close(Handle handle) {
    _close(handle);
}

std::size_t ReadSome(Handle handle, char* data, std::size_t size, const std::string& name) {
    const HANDLE os = OsHandle(handle);
    if (IsConsole(os)) return ReadConsoleText(os, data, size, name);
    const int got =
        _read(handle, data, static_cast<unsigned>(std::min<std::size_t>(size, INT_MAX)));
    if (got < 0) throw IoError("cannot read " + name + ": " + std::strerror(errno));
    return static_cast<std::size_t>(got);
}

std::string WriteAll(Handle handle, const char* data, std::size_t size) {
    const HANDLE os = OsHandle(handle);
    if (handle >= 0 && handle <= kStandardError && IsConsole(os)) {
        std::string& pending = g_shownPending[handle];
        std::string text = std::move(pending);
        text.append(data, size);
        const std::size_t tail = UnfinishedTail(text);
        pending.assign(text, text.size() - tail, tail);
        text.resize(text.size() - tail);
        if (!ShowOnConsole(os, std::move(text))) {
            return "the console refused (error " + std::to_string(GetLastError()) + ")";
        }
        return {};
    }
    while (size > 0) {
        const unsigned part = static_cast<unsigned>(std::min<std::size_t>(size, INT_MAX));
        const int put = _write(handle, data, part);
        if (put < 0) return std::strerror(errno);
        data += put;
        size -= static_cast<std::size_t>(put);
    }
    return {};
}

bool IsTerminal(Handle handle) {
    // A console that takes ANSI escapes (Windows 10 and later, once asked to); the NUL device,
    // files and pipes are none.
    const HANDLE os = OsHandle(handle);
    DWORD mode = 0;
    if (!GetConsoleMode(os, &mode)) return false;
    if ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0) return true;
    if (!SetConsoleMode(os, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) return false;
    if (g_console.modeHandle == nullptr) {
        g_console.modeHandle = os;
        g_console.mode = mode;
    }
    return true;
}

std::size_t TerminalWidth(Handle handle) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(OsHandle(handle), &info) || info.dwSize.X <= 0) return 0;
    return static_cast<std::size_t>(info.dwSize.X);
}

bool SameRegularFile(Handle a, Handle b) {
    const HANDLE first = OsHandle(a);
    const HANDLE second = OsHandle(b);
    if (GetFileType(first) != FILE_TYPE_DISK || GetFileType(second) != FILE_TYPE_DISK) {
        return false;
    }
    BY_HANDLE_FILE_INFORMATION one{};
    BY_HANDLE_FILE_INFORMATION two{};
    if (!GetFileInformationByHandle(first, &one) || !GetFileInformationByHandle(second, &two)) {
        return false;
    }
    return one.dwVolumeSerialNumber == two.dwVolumeSerialNumber &&
           one.nFileIndexHigh == two.nFileIndexHigh && one.nFileIndexLow == two.nFileIndexLow;
}

}  // namespace cli::platform

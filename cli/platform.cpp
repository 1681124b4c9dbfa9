/*
 * Carries arguments, file names and stream data between the program and the operating system. On
 * Windows PrepareProcess comes first: it rebuilds argv as UTF-8, makes the standard streams binary
 * and registers RestoreConsole, which also undoes the mode change IsTerminal may make later. There
 * ReadBytes and WriteBytes use the wide console calls for a console and stdio for the rest, and
 * typed text waits in globals between reads. On other systems the functions are thin wrappers over
 * stdio.
 */
#include "cli/platform.h"

#include <cerrno>

#ifdef _WIN32
#include <windows.h>
// Only after windows.h, whose types it uses.
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdlib>
#include <vector>
#else
#include <unistd.h>
#endif

namespace cli::platform {

#ifdef _WIN32

namespace {

std::wstring Widen(const std::string& utf8) {
    // MultiByteToWideChar reports failure for a size of 0, so empty text returns early. Otherwise
    // the first call only measures and the second converts.
    if (utf8.empty()) return {};
    const int size = static_cast<int>(utf8.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
    return wide;
}

// A lone surrogate, which only a broken caller can put into a command line, becomes U+FFFD,
// which the tools then refuse as a character outside Windows-1251.
std::string Narrow(const wchar_t* wide, int size) {
    // Reached with 0 when a console read holds nothing but Ctrl+Z.
    if (size == 0) return {};
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide, size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

HANDLE HandleOf(std::FILE* file) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
}

bool IsConsole(HANDLE handle) {
    // GetConsoleMode succeeds only on a console handle, so a file or a pipe gives false.
    DWORD mode = 0;
    return GetConsoleMode(handle, &mode) != 0;
}

// What the program changed in its console, put back at exit: the console outlives it and
// belongs to the shell that started it.
struct ConsoleState {
    // Zero here, and null in modeHandle, mean that nothing was changed and RestoreConsole has
    // nothing to put back.
    UINT outputCodePage = 0;
    HANDLE modeHandle = nullptr;
    DWORD mode = 0;
};
ConsoleState g_console;

void RestoreConsole() {
    if (g_console.outputCodePage != 0) SetConsoleOutputCP(g_console.outputCodePage);
    if (g_console.modeHandle != nullptr) SetConsoleMode(g_console.modeHandle, g_console.mode);
}

// argv points into these strings through g_argumentPointers, so neither vector may change once
// PrepareProcess has returned.
std::vector<std::string> g_arguments;
std::vector<char*> g_argumentPointers;

// Typed text, already converted, that did not fit into the caller's buffer.
std::string g_consolePending;
// The first half of a surrogate pair whose second half had not arrived when a read ended; 0 when
// there is none.
wchar_t g_consoleHighSurrogate = 0;
bool g_consoleEnded = false;

// Hands out pending text first and asks the console only when there is none. The loop repeats when
// a read brings only half a character, so that `got` is not 0 before the input has ended.
bool ReadConsoleText(HANDLE console, char* buffer, std::size_t size, std::size_t& got) {
    got = 0;
    while (g_consolePending.empty() && !g_consoleEnded) {
        wchar_t wide[4096];
        DWORD count = 0;
        DWORD start = 0;
        if (g_consoleHighSurrogate != 0) {
            wide[0] = g_consoleHighSurrogate;
            g_consoleHighSurrogate = 0;
            start = 1;
        }
        if (!ReadConsoleW(console, wide + start, 4096 - start, &count, nullptr)) {
            errno = EIO;
            return false;
        }
        // Tested before `start` is added, or a surrogate kept from the last read would hide the
        // end of input.
        if (count == 0) g_consoleEnded = true;
        count += start;
        // Ctrl+Z ends console input, as it does for the C runtime's text mode.
        for (DWORD i = 0; i < count; ++i) {
            // What precedes Ctrl+Z is still delivered and the rest of the read is dropped: "ab",
            // Ctrl+Z, "cd" gives "ab".
            if (wide[i] == 0x1A) {
                count = i;
                g_consoleEnded = true;
                break;
            }
        }
        // At the end of input no second half can follow, so the surrogate is not held back then.
        if (!g_consoleEnded && count > 0 && wide[count - 1] >= 0xD800 && wide[count - 1] < 0xDC00) {
            g_consoleHighSurrogate = wide[--count];
        }
        g_consolePending = Narrow(wide, static_cast<int>(count));
    }
    // Counted in bytes, so a character may be split between calls: 10 pending bytes and a `size`
    // of 4 give 4, 4 and 2.
    got = std::min(size, g_consolePending.size());
    g_consolePending.copy(buffer, got);
    g_consolePending.erase(0, got);
    return true;
}

}  // namespace

void PrepareProcess(int& argc, char**& argv) {
    int count = 0;
    // If the split fails, argc and argv stay as the C runtime made them.
    if (LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 0; i < count; ++i) {
            g_arguments.push_back(Narrow(wide[i], static_cast<int>(wcslen(wide[i]))));
        }
        LocalFree(wide);
        // Only once g_arguments is complete: growing the vector moves its strings, and a short
        // string keeps its characters inside the object, so earlier pointers would dangle.
        for (std::string& argument : g_arguments) g_argumentPointers.push_back(argument.data());
        g_argumentPointers.push_back(nullptr);
        argc = count;
        argv = g_argumentPointers.data();
    }

    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);

    // Either stream is enough, as messages may still reach the console while the output goes to a
    // file.
    if (IsConsole(GetStdHandle(STD_OUTPUT_HANDLE)) || IsConsole(GetStdHandle(STD_ERROR_HANDLE))) {
        g_console.outputCodePage = GetConsoleOutputCP();
        SetConsoleOutputCP(CP_UTF8);
    }
    std::atexit(RestoreConsole);
}

std::FILE* OpenFile(const std::string& utf8Path, const char* mode) {
    return _wfopen(Widen(utf8Path).c_str(), Widen(mode).c_str());
}

// True here also means that the console obeys escape sequences: the mode is switched on if needed,
// and a console that refuses it counts as no terminal.
bool IsTerminal(std::FILE* file) {
    const HANDLE handle = HandleOf(file);
    DWORD mode = 0;
    if (!GetConsoleMode(handle, &mode)) return false;
    if ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0) return true;
    if (!SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) return false;
    // Only the first change is saved, so a later one cannot replace the mode to be restored.
    if (g_console.modeHandle == nullptr) {
        g_console.modeHandle = handle;
        g_console.mode = mode;
    }
    return true;
}

bool ReadBytes(std::FILE* file, char* buffer, std::size_t size, std::size_t& got) {
    const HANDLE handle = HandleOf(file);
    if (IsConsole(handle)) return ReadConsoleText(handle, buffer, size, got);
    got = std::fread(buffer, 1, size, file);
    // A count of 0 is either the end of the file or an error, and only ferror tells them apart.
    return got > 0 || !std::ferror(file);
}

bool WriteBytes(std::FILE* file, const char* data, std::size_t size) {
    const HANDLE handle = HandleOf(file);
    if (size > 0 && IsConsole(handle)) {
        const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, data,
                                               static_cast<int>(size), nullptr, 0);
        // Anything but UTF-8 (a Windows-1251 comment) goes out as the bytes it is.
        if (length > 0) {
            std::wstring wide(static_cast<std::size_t>(length), L'\0');
            MultiByteToWideChar(CP_UTF8, 0, data, static_cast<int>(size), wide.data(), length);
            // The console call bypasses stdio, so bytes still in its buffer must go out first to
            // keep the order.
            if (std::fflush(file) != 0) return false;
            const wchar_t* rest = wide.data();
            DWORD left = static_cast<DWORD>(length);
            while (left > 0) {
                DWORD written = 0;
                // A call may take only part of the text. One that takes nothing counts as a
                // failure, or the loop would never end.
                if (!WriteConsoleW(handle, rest, left, &written, nullptr) || written == 0) {
                    errno = EIO;
                    return false;
                }
                rest += written;
                left -= written;
            }
            return true;
        }
    }
    return std::fwrite(data, 1, size, file) == size;
}

#else

void PrepareProcess(int&, char**&) {}

std::FILE* OpenFile(const std::string& utf8Path, const char* mode) {
    return std::fopen(utf8Path.c_str(), mode);
}

bool IsTerminal(std::FILE* file) {
    return isatty(fileno(file)) == 1;
}

bool ReadBytes(std::FILE* file, char* buffer, std::size_t size, std::size_t& got) {
    got = std::fread(buffer, 1, size, file);
    return got > 0 || !std::ferror(file);
}

bool WriteBytes(std::FILE* file, const char* data, std::size_t size) {
    return std::fwrite(data, 1, size, file) == size;
}

#endif

}  // namespace cli::platform

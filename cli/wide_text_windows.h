#pragma once

// UTF-8 to and from Windows's UTF-16, for the places where the tool meets Windows's own calls
// (file names, the command line, the console). Include after windows.h.

#include <string>

namespace cli::windows {

inline std::wstring Widen(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int size = static_cast<int>(utf8.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
    return wide;
}

// A lone surrogate, which only a broken caller can put into a command line, becomes U+FFFD,
// which the tool then refuses as a character outside Windows-1251.
inline std::string Narrow(const wchar_t* wide, int size) {
    if (size == 0) return {};
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide, size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

inline std::string Narrow(const std::wstring& wide) {
    return Narrow(wide.data(), static_cast<int>(wide.size()));
}

}  // namespace cli::windows

#pragma once

// The one crossing between Qt's UTF-16 text and the Windows-1251 bytes that the tools work on.
// Every control adapter, the clipboard step and the input filters go through here.

#include <QString>
#include <QStringView>
#include <string>
#include <string_view>

namespace app {

// Stands in for every character that Windows-1251 cannot hold.
inline constexpr char16_t kReplacementChar = u'?';

QString FromCp1251(std::string_view bytes);

// Characters without a Windows-1251 byte become '?'.
std::string ToCp1251(QStringView text);

// The text with each character that Windows-1251 cannot hold (a lone surrogate, or a surrogate
// pair, counts as one) replaced by '?', so that what a control shows is what the tools see.
QString Cp1251Safe(const QString& text);

// Cp1251Safe for a memo: Unicode's line and paragraph separators (U+2028, U+2029) become plain
// line breaks first, so that a line the screen breaks is a line the tools see too.
QString Cp1251SafeLines(const QString& text);

// Cp1251Safe, and `position` (an index into `text`) moved along so it stays on the same
// character where a surrogate pair shrank to one '?'.
QString Cp1251Safe(const QString& text, int& position);

}  // namespace app

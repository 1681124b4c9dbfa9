#include "app/cp1251_text.h"

#include "codepage/cp1251.h"

namespace app {

namespace {

// Calls `out(byte or nullopt, utf16Length)` for each character of `text`.
template <typename Out>
void ForEachCharacter(QStringView text, Out&& out) {
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const char16_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < n &&
            QChar::isLowSurrogate(text[i + 1].unicode())) {
            out(std::optional<unsigned char>{}, 2);
            i += 2;
            continue;
        }
        // A lone surrogate has no Windows-1251 byte either, and UnicodeToCp1251 says so.
        out(codepage::UnicodeToCp1251(c), 1);
        ++i;
    }
}

// The index of the first character that Windows-1251 cannot hold, or the size of `text`.
// ASCII and the Russian alphabet are tested before the table.
qsizetype FirstUnheld(QStringView text) {
    const char16_t* const units = text.utf16();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = units[i];
        if (c < 0x80 || static_cast<char16_t>(c - 0x0410) < 0x40) continue;
        if (!codepage::UnicodeToCp1251(c)) return i;
    }
    return n;
}

}  // namespace

QString FromCp1251(std::string_view bytes) {
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (const char b : bytes) {
        text.append(
            QChar(static_cast<char16_t>(codepage::Cp1251ToUnicode(static_cast<unsigned char>(b)))));
    }
    return text;
}

std::string ToCp1251(QStringView text) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    ForEachCharacter(text, [&](std::optional<unsigned char> b, int) {
        bytes.push_back(
            static_cast<char>(b.value_or(static_cast<unsigned char>(kReplacementChar))));
    });
    return bytes;
}

QString Cp1251Safe(const QString& text) {
    int position = 0;
    return Cp1251Safe(text, position);
}

QString Cp1251SafeLines(const QString& text) {
    if (FirstUnheld(text) == text.size()) return text;
    QString lines = text;
    lines.replace(QChar::LineSeparator, u'\n').replace(QChar::ParagraphSeparator, u'\n');
    return Cp1251Safe(lines);
}

QString Cp1251Safe(const QString& text, int& position) {
    // A paste of a million lines is checked here before the memo takes it; nearly always it
    // holds nothing to replace and goes on as it came, without a copy.
    const qsizetype held = FirstUnheld(text);
    if (held == text.size()) return text;
    QString safe;
    safe.reserve(text.size());
    safe.append(QStringView(text).first(held));
    qsizetype consumed = held;
    int newPosition = position;
    ForEachCharacter(QStringView(text).sliced(held),
                     [&](std::optional<unsigned char> b, int length) {
                         if (b) {
                             safe.append(QStringView(text).sliced(consumed, length));
                         } else {
                             safe.append(QChar(kReplacementChar));
                             if (length == 2 && consumed < position) --newPosition;
                         }
                         consumed += length;
                     });
    position = newPosition;
    return safe;
}

}  // namespace app

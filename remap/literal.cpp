/*
 * Reads the text of one number from C or assembler source into head, digits and tail with its
 * value and style, and writes another byte value back in that style. ReadCLiteral and
 * ReadAsmLiteral choose the base from the shape of the text and let Evaluate check the digits; a
 * text that does not fit gives nullopt. FormatDigits makes the new digits, and Format puts the
 * head and tail around them. CountedDigits and FormatDigits have to agree on which leading 0
 * counts towards the width.
 */
#include "remap/literal.h"

#include <algorithm>
#include <array>

#include "codepage/text_bytes.h"

namespace remap {

namespace {

// A byte that is not a digit maps to 99, above every base here, so one comparison with the base
// rejects stray characters and digits too large for it alike.
constexpr std::array<std::uint8_t, 256> kDigitValues = [] {
    std::array<std::uint8_t, 256> t{};
    t.fill(99);
    for (int c = '0'; c <= '9'; ++c) t[c] = static_cast<std::uint8_t>(c - '0');
    for (int c = 'a'; c <= 'f'; ++c) t[c] = static_cast<std::uint8_t>(c - 'a' + 10);
    for (int c = 'A'; c <= 'F'; ++c) t[c] = static_cast<std::uint8_t>(c - 'A' + 10);
    return t;
}();

// Each byte's eight binary digits, most significant first.
constexpr std::array<std::array<char, 8>, 256> kBinaryDigits = [] {
    std::array<std::array<char, 8>, 256> t{};
    for (unsigned v = 0; v < 256; ++v) {
        for (unsigned k = 0; k < 8; ++k) t[v][k] = (v >> (7 - k) & 1u) != 0 ? '1' : '0';
    }
    return t;
}();

int DigitValue(char c) {
    return kDigitValues[static_cast<unsigned char>(c)];
}

unsigned BaseValue(Base base) {
    switch (base) {
        case Base::kBinary:
            return 2;
        case Base::kOctal:
            return 8;
        case Base::kDecimal:
            return 10;
        case Base::kHex:
            return 16;
    }
    return 10;
}

// Fills in the value and letter case of `literal.digits`, or returns false when a digit does
// not belong to its base or there is none.
bool Evaluate(Literal& literal) {
    if (literal.digits.empty()) return false;
    const unsigned base = BaseValue(literal.base);
    std::uint32_t value = 0;
    char letter = 0;
    for (const char c : literal.digits) {
        const unsigned d = kDigitValues[static_cast<unsigned char>(c)];
        if (d >= base) return false;
        value = value * base + d;
        // 0x100 stands for any value beyond a byte. Clamping at each step keeps the sum from
        // overflowing however many digits there are, and it stays clamped: 1000 runs 1, 10, 100,
        // 256.
        if (value > 0xFF) value = 0x100;
        if (d >= 10 && letter == 0) letter = c;
    }
    literal.value = value;
    if (letter != 0) literal.letters = letter >= 'a' ? LetterCase::kLower : LetterCase::kUpper;
    return true;
}

bool IsIntegerSuffix(std::string_view s) {
    return s.size() <= 3 && std::all_of(s.begin(), s.end(), [](char c) {
               return c == 'u' || c == 'U' || c == 'l' || c == 'L';
           });
}

// `second` has to be given in lower case, since only the text's byte is folded; `first` is matched
// exactly.
bool StartsWithNoCase(std::string_view text, char first, char second) {
    return text.size() >= 2 && text[0] == first && (text[1] | 0x20) == second;
}

std::size_t CountWhile(std::string_view text, std::size_t from, Base base) {
    const unsigned limit = BaseValue(base);
    std::size_t end = from;
    while (end < text.size() && kDigitValues[static_cast<unsigned char>(text[end])] < limit) ++end;
    return end - from;
}

// head, then digits of `base`, then a C integer suffix.
std::optional<Literal> Prefixed(std::string_view text, std::size_t headSize, Base base) {
    Literal literal;
    literal.base = base;
    literal.head = text.substr(0, headSize);
    const std::size_t n = CountWhile(text, headSize, base);
    literal.digits = text.substr(headSize, n);
    literal.tail = text.substr(headSize + n);
    // What the digits leave over must be a suffix, which is what refuses 1.5 (tail .5) and 089
    // (the octal digits stop after the 0, tail 89). An empty tail passes.
    if (!IsIntegerSuffix(literal.tail) || !Evaluate(literal)) return std::nullopt;
    return literal;
}

char Lower(char c) {
    return static_cast<char>(c | 0x20);
}

}  // namespace

std::string_view Literal::CountedDigits() const {
    // Where a hex number has to begin with a digit, a 0 before a letter is not part of its width:
    // 0FFh counts FF, two digits, while 01Fh counts all three and a lone 0 counts as one.
    if (digitFirst && digits.size() > 1 && digits[0] == '0' && DigitValue(digits[1]) >= 10) {
        return digits.substr(1);
    }
    return digits;
}

std::optional<Literal> ReadCLiteral(std::string_view text) {
    if (text.empty()) return std::nullopt;
    if (text[0] == 'B') {
        // Arduino's binary.h names every pattern of one to eight digits.
        if (text.size() < 2 || text.size() > 9) return std::nullopt;
        Literal literal;
        literal.base = Base::kBinary;
        literal.head = text.substr(0, 1);
        literal.digits = text.substr(1);
        if (!Evaluate(literal)) return std::nullopt;
        return literal;
    }
    if (text.find('\'') != std::string_view::npos) {
        Literal literal;
        // Only the base is worked out here: head, digits, tail and value keep their defaults, so
        // test `separator` before using them.
        literal.separator = true;
        literal.base = StartsWithNoCase(text, '0', 'x')   ? Base::kHex
                       : StartsWithNoCase(text, '0', 'b') ? Base::kBinary
                                                          : Base::kDecimal;
        return literal;
    }
    if (StartsWithNoCase(text, '0', 'x')) return Prefixed(text, 2, Base::kHex);
    if (StartsWithNoCase(text, '0', 'b')) return Prefixed(text, 2, Base::kBinary);
    // A 0 followed by another digit is octal, so 010 is 8 and 08 is refused instead of being read
    // as decimal. A lone 0 goes on to decimal.
    if (text[0] == '0' && text.size() > 1 && text[1] >= '0' && text[1] <= '9') {
        return Prefixed(text, 0, Base::kOctal);
    }
    if (text[0] < '0' || text[0] > '9') return std::nullopt;
    return Prefixed(text, 0, Base::kDecimal);
}

std::optional<Literal> ReadAsmLiteral(std::string_view text, Radix radix) {
    if (text.empty()) return std::nullopt;
    Literal literal;
    const auto finish = [&](Base base, std::size_t head,
                            std::size_t tail) -> std::optional<Literal> {
        if (head + tail > text.size()) return std::nullopt;
        literal.base = base;
        literal.head = text.substr(0, head);
        literal.digits = text.substr(head, text.size() - head - tail);
        literal.tail = text.substr(text.size() - tail);
        if (!Evaluate(literal)) return std::nullopt;
        return literal;
    };
    if (text.size() >= 3 && text[1] == '\'' && text.back() == '\'') {
        switch (Lower(text[0])) {
            case 'b':
                return finish(Base::kBinary, 2, 1);
            case 'h':
                return finish(Base::kHex, 2, 1);
            case 'd':
                return finish(Base::kDecimal, 2, 1);
            case 'o':
                return finish(Base::kOctal, 2, 1);
            default:
                return std::nullopt;
        }
    }
    // The prefixed forms name their base themselves, so they are settled before the closing letter
    // or `radix` is looked at.
    if (StartsWithNoCase(text, '0', 'x')) return finish(Base::kHex, 2, 0);
    if (text[0] == '$') return finish(Base::kHex, 1, 0);
    if (text[0] == '.') return finish(Base::kDecimal, 1, 0);
    // A number has to begin with a digit even in radix hex: FF is refused there, while 0FF is a
    // number.
    if (text[0] < '0' || text[0] > '9') return std::nullopt;
    const std::string_view body = text.substr(0, text.size() - 1);
    switch (Lower(text.back())) {
        case 'h':
            // `finish` returns a copy of `literal`, so this has to be set before the call.
            literal.digitFirst = true;
            return finish(Base::kHex, 0, 1);
        case 'b':
            // In radix hex, 101b is a hexadecimal number, as the assembler reads it.
            if (radix != Radix::kHex && CountWhile(body, 0, Base::kBinary) == body.size()) {
                return finish(Base::kBinary, 0, 1);
            }
            break;
        case 'o':
        case 'q':
            return finish(Base::kOctal, 0, 1);
        default:
            break;
    }
    switch (radix) {
        case Radix::kHex:
            literal.digitFirst = true;
            return finish(Base::kHex, 0, 0);
        case Radix::kDecimal:
            return finish(Base::kDecimal, 0, 0);
        case Radix::kOctal:
            return finish(Base::kOctal, 0, 0);
    }
    return std::nullopt;
}

// The same literal in another text of the same layout, where head, digits and tail keep their
// lengths. Value and letter case are copied, not read again; substr throws if `text` ends before a
// piece begins.
Literal Literal::Moved(std::string_view text) const {
    Literal moved = *this;
    moved.head = text.substr(0, head.size());
    moved.digits = text.substr(head.size(), digits.size());
    moved.tail = text.substr(head.size() + digits.size(), tail.size());
    return moved;
}

void FormatDigits(const Literal& literal, std::uint8_t value, std::size_t width, LetterCase letters,
                  std::string& text, std::size_t& counted) {
    char digits[8];
    std::size_t size = 0;
    const auto put = [&](char c) {
        // Leading zeros beyond two hex digits are kept in `zeros`, so at most three characters
        // reach this buffer.
        if (size < sizeof digits) digits[size++] = c;
    };
    std::size_t zeros = 0;  // before the digits of a long literal
    switch (literal.base) {
        case Base::kBinary: {
            std::size_t n = literal.digits.size();
            // A value too big for the literal's own digits widens it to `width`, or to 8 when that
            // is too small as well. 0b101 given 31 becomes 11111 with width 5 and 00011111 with
            // width 4.
            if (n < 8 && value >> n != 0) n = value >> width == 0 ? width : 8;
            counted = n;
            // Nearly every literal of a font table is one of these: its eight digits are
            // copied whole.
            const std::size_t shown = std::min<std::size_t>(n, 8);
            text.assign(n - shown, '0').append(kBinaryDigits[value].data() + 8 - shown, shown);
            return;
        }
        case Base::kHex: {
            std::size_t n = literal.CountedDigits().size();
            if (n < 2 && value >> 4 * n != 0) n = 2;
            counted = n;
            if (literal.letters != LetterCase::kNone) letters = literal.letters;
            const bool lower = letters == LetterCase::kLower;
            const char first = codepage::HexDigit(n >= 2 ? value >> 4 : value);
            // A digit-first number may not begin with a letter: 3Fh given 0xE1 becomes 0E1h. With
            // more than two digits the zeros in front already see to that.
            if (literal.digitFirst && DigitValue(first) >= 10 && n <= 2) put('0');
            if (n > 2) zeros = n - 2;
            if (n >= 2) put(codepage::HexDigit(value >> 4, lower));
            put(codepage::HexDigit(value, lower));
            break;
        }
        default: {
            // As many digits as the value needs, unless the literal was written with leading
            // zeros (D'007' in a column of them): then as many as it had.
            char decimal[3];
            std::size_t n = 0;
            unsigned v = value;
            // Digits come out lowest first and are put in reverse below; testing at the end gives
            // the value 0 its one digit.
            do {
                decimal[n++] = static_cast<char>('0' + v % 10);
                v /= 10;
            } while (v != 0);
            const std::size_t own = literal.digits.size();
            // D'007' given 42 becomes 042, while 100 given 7 shrinks to 7.
            if (own > n && literal.digits[0] == '0') zeros = own - n;
            counted = zeros + n;
            while (n > 0) put(decimal[--n]);
            break;
        }
    }
    text.clear();
    text.append(zeros, '0').append(digits, size);
    // As the digits read back: the 0 of 0B or 0DE only makes a number of them.
    if (literal.base == Base::kHex && literal.digitFirst && text.size() > 1 && text[0] == '0' &&
        DigitValue(text[1]) >= 10) {
        // 01Fh given 0xE1 becomes 0E1, whose 0 CountedDigits would drop, so the count falls from
        // three to two.
        counted = text.size() - 1;
    }
}

std::string Format(const Literal& literal, std::uint8_t value, std::size_t width,
                   LetterCase letters) {
    std::string digits;
    std::size_t counted = 0;
    FormatDigits(literal, value, width, letters, digits, counted);
    // Head and tail come back as they were written, so 0x3Ful given 0x18 becomes 0x18ul.
    std::string text(literal.head);
    text.append(digits).append(literal.tail);
    return text;
}

}  // namespace remap

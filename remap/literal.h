#pragma once

// The integer literals of the two languages: what a number token says, and how a new value is
// written in the same form.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace remap {

enum class Base : std::uint8_t { kBinary, kOctal, kDecimal, kHex };

// The radix of a bare number in assembler.
enum class Radix : std::uint8_t { kHex, kDecimal, kOctal };

enum class LetterCase : std::uint8_t { kNone, kUpper, kLower };

struct Literal {
    Base base = Base::kDecimal;
    // The literal is head + digits + tail: "0x" "3F" "u", "b'" "00111111" "'", "" "0E0" "h".
    std::string_view head;
    std::string_view digits;
    std::string_view tail;
    // A hexadecimal number that must start with a decimal digit, or an assembler reads a name
    // (3Fh, or a bare 3F in radix hex). Its first digit is a 0 that is not counted when it
    // only stands before a letter: 0E0h has the two digits E0.
    bool digitFirst = false;
    bool separator = false;                  // 0b0011'1111: one number, never rewritten
    std::uint32_t value = 0;                 // saturated: anything above 0xFF reads as 0x100
    LetterCase letters = LetterCase::kNone;  // of the hexadecimal digits

    bool Wide() const { return value > 0xFF; }
    // The digits as counted for the width of the result.
    std::string_view CountedDigits() const;
    // The same literal read from a copy of its text, head + digits + tail.
    Literal Moved(std::string_view text) const;
};

// A C preprocessing number, or a word of Arduino's binary constants (B00111111). Anything that
// is no integer (1.5, 0x1p3, 08) gives nothing.
std::optional<Literal> ReadCLiteral(std::string_view text);

// An assembler number: b'..', h'..', d'..', o'..', 0x.., $.., .63, 3Fh, 101b, 77o, or a bare
// number in `radix`.
std::optional<Literal> ReadAsmLiteral(std::string_view text, Radix radix);

// `literal` written with `value` in its own form: its digit count when the value fits in it,
// and otherwise `width` binary digits (8 when a higher bit is set) or two hexadecimal ones. A
// decimal value gets the digits it needs, or the literal's own count when that was padded with
// zeros. `letters` is the case of hexadecimal letters when the literal has none of its own.
std::string Format(const Literal& literal, std::uint8_t value, std::size_t width,
                   LetterCase letters);
// The digits of Format alone, in place of `literal.digits`, into `digits`; `counted` is their
// count as CountedDigits counts it.
void FormatDigits(const Literal& literal, std::uint8_t value, std::size_t width, LetterCase letters,
                  std::string& digits, std::size_t& counted);

}  // namespace remap

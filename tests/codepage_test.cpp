/*
 * Checks the conversions between Windows-1251 bytes and Unicode code points. The whole byte range
 * is decoded and encoded again and must come back unchanged; both directions are then compared
 * with iconv, wrapped in a class that owns its two descriptors. A table of single characters needs
 * no iconv, so it still tests the encoder where the comparisons are skipped for lack of a CP1251
 * converter.
 */
#include "codepage/cp1251.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdio>
#include <optional>
#include <string>
#include "tests/named_cases.h"

namespace {

using named_cases::operator<<;
std::string U(char32_t c) {
    // Four digits are a minimum, so U+1F600 keeps its five. A 32-bit value needs at most eight,
    // which with "U+" and the ending null makes 11 of the 16 bytes.
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
    return buf;
}

// The C library's own converter serves as an independent reference. It leaves 0x98 undefined,
// where ours passes U+0098 through so that every byte survives a trip through a Qt control.
class SystemCp1251 {
public:
    // iconv_open takes the target first, then the source. Naming the byte order in UTF-32LE keeps
    // a byte order mark out of the output, where Decode has room for just one character.
    SystemCp1251()
        : m_decode(iconv_open("UTF-32LE", "CP1251")), m_encode(iconv_open("CP1251", "UTF-32LE")) {}
    ~SystemCp1251() {
        if (Available()) {
            iconv_close(m_decode);
            iconv_close(m_encode);
        }
    }
    // A copy would close the same descriptors a second time.
    SystemCp1251(const SystemCp1251&) = delete;
    SystemCp1251& operator=(const SystemCp1251&) = delete;

    bool Available() const { return m_decode != kFailed && m_encode != kFailed; }

    std::optional<char32_t> Decode(unsigned char b) const {
        unsigned char out[4] = {};
        if (!Convert(m_decode, reinterpret_cast<char*>(&b), 1, out, sizeof out)) return {};
        return char32_t{out[0]} | char32_t{out[1]} << 8 | char32_t{out[2]} << 16 |
               char32_t{out[3]} << 24;
    }

    std::optional<unsigned char> Encode(char32_t c) const {
        unsigned char in[4] = {static_cast<unsigned char>(c), static_cast<unsigned char>(c >> 8),
                               static_cast<unsigned char>(c >> 16),
                               static_cast<unsigned char>(c >> 24)};
        unsigned char out[1] = {};
        if (!Convert(m_encode, reinterpret_cast<char*>(in), sizeof in, out, sizeof out)) return {};
        return out[0];
    }

private:
    static inline const iconv_t kFailed = reinterpret_cast<iconv_t>(-1);

    static bool Convert(iconv_t cd, char* in, std::size_t inSize, unsigned char* out,
                        std::size_t outSize) {
        // The all-null call returns the descriptor to its initial state, so that a conversion that
        // failed before has no effect on this one.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char* outPtr = reinterpret_cast<char*>(out);
        std::size_t outLeft = outSize;
        std::size_t inLeft = inSize;
        // Success also means that the input is used up and the output exactly full: one byte to
        // four when decoding, four to one when encoding.
        return iconv(cd, &in, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1) &&
               inLeft == 0 && outLeft == 0;
    }

    iconv_t m_decode;
    iconv_t m_encode;
};

TEST(Cp1251, EveryByteRoundTrips) {
    for (unsigned b = 0; b < 256; ++b) {
        const char32_t c = codepage::Cp1251ToUnicode(static_cast<unsigned char>(b));
        // This also shows that no two bytes decode to the same character, since one of them would
        // come back as the other.
        EXPECT_EQ(codepage::UnicodeToCp1251(c), std::optional<unsigned char>(b))
            << "byte " << b << " -> " << U(c);
    }
}

TEST(Cp1251, DecodesAsTheSystemConverterDoes) {
    const SystemCp1251 system;
    if (!system.Available()) GTEST_SKIP() << "no CP1251 converter in the C library";
    for (unsigned b = 0; b < 256; ++b) {
        if (b == 0x98) continue;
        EXPECT_EQ(system.Decode(static_cast<unsigned char>(b)),
                  std::optional<char32_t>(codepage::Cp1251ToUnicode(static_cast<unsigned char>(b))))
            << "byte " << b;
    }
}

TEST(Cp1251, EncodesTheSameCharactersAsTheSystemConverter) {
    const SystemCp1251 system;
    if (!system.Available()) GTEST_SKIP() << "no CP1251 converter in the C library";
    // Everything up to the letterlike symbols, plus the planes where a 16-bit truncation of the
    // code point would land on a valid character.
    for (char32_t c = 0; c < 0x2200; ++c) {
        if (c == 0x98) continue;
        EXPECT_EQ(codepage::UnicodeToCp1251(c), system.Encode(c)) << U(c);
    }
    // U+10041 cut to 16 bits would be U+0041 and come out as "A".
    for (char32_t c = 0x10000; c < 0x12200; ++c) {
        EXPECT_EQ(codepage::UnicodeToCp1251(c), std::nullopt) << U(c);
    }
}

struct EncodeCase {
    const char* name;
    char32_t c;
    // Empty when the character must be refused; the 0x00 expected for Nul is a real byte.
    std::optional<unsigned char> byte;
};

// Some refused characters are neighbours of encodable ones, to catch a range one too wide: U+0400
// comes before Ё (U+0401), U+0450 lies between я (U+044F) and ё (U+0451), U+20AD follows the euro.
const EncodeCase kEncodeCases[] = {
    {"Nul", 0x0000, 0x00},
    {"Delete", 0x007F, 0x7F},
    {"LatinA", U'A', 0x41},
    {"CyrillicA", U'А', 0xC0},
    {"CyrillicYa", U'я', 0xFF},
    {"CapitalYo", U'Ё', 0xA8},
    {"SmallYo", U'ё', 0xB8},
    {"Euro", U'€', 0x88},
    {"Numero", U'№', 0xB9},
    {"NoBreakSpace", 0x00A0, 0xA0},
    {"UnassignedByteAsC1Control", 0x0098, 0x98},
    {"OtherC1Control", 0x0080, std::nullopt},
    {"KipSign", 0x20AD, std::nullopt},
    {"CyrillicIeGrave", 0x0400, std::nullopt},
    {"SmallIeGrave", 0x0450, std::nullopt},
    {"LatinAWithAcute", U'á', std::nullopt},
    {"ReplacementCharacter", 0xFFFD, std::nullopt},
    {"Emoji", 0x1F600, std::nullopt},
    {"Cjk", 0x4E2D, std::nullopt},
    {"AstralAliasOfA", 0x10041, std::nullopt},
    {"AstralAliasOfSingleQuote", 0x1201A, std::nullopt},
    {"BeyondUnicode", 0x110000, std::nullopt},
};

class UnicodeToCp1251Case : public testing::TestWithParam<EncodeCase> {};

TEST_P(UnicodeToCp1251Case, GivesTheByteOrRefuses) {
    EXPECT_EQ(codepage::UnicodeToCp1251(GetParam().c), GetParam().byte);
}

INSTANTIATE_TEST_SUITE_P(Characters, UnicodeToCp1251Case, testing::ValuesIn(kEncodeCases),
                         named_cases::CaseName{});

}  // namespace

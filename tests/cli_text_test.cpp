// dispcode-cli's text reading and writing on its own: lines split as the window splits them
// whatever the reads bring, the byte order mark, the length limit, the output that waits, the
// code-page conversions against Python's codecs, and a console's Ctrl+Z.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "cli/text_io.h"
#include "codepage_tables.h"

namespace {

using namespace std::string_literals;

// Bytes behind a descriptor, as a file or a pipe hands them to the program, read from the
// start; or, empty, a file to write to and read back.
class TemporaryFile {
public:
    explicit TemporaryFile(std::string_view bytes = {}) : m_file(std::tmpfile()) {
        if (m_file == nullptr) throw std::runtime_error("no temporary file");
        std::fwrite(bytes.data(), 1, bytes.size(), m_file);
        std::fflush(m_file);
        std::rewind(m_file);
    }
    ~TemporaryFile() { std::fclose(m_file); }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    cli::platform::Handle handle() const { return fileno(m_file); }

    std::string Contents() const {
        std::rewind(m_file);
        std::string data;
        char buffer[256];
        while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, m_file)) {
            data.append(buffer, n);
        }
        return data;
    }

private:
    std::FILE* m_file;
};

struct ReadLine {
    std::string text;
    bool cut = false;

    bool operator==(const ReadLine&) const = default;
};

void PrintTo(const ReadLine& line, std::ostream* os) {
    *os << testing::PrintToString(line.text) << (line.cut ? " (cut)" : "");
}

// Every line the reader gives, up to and with the first one cut, each checked for its number.
std::vector<ReadLine> ReadAll(std::string_view input, bool skipMark, std::size_t limit,
                              std::size_t bufferSize) {
    const TemporaryFile file(input);
    cli::LineReader reader(file.handle(), "input", skipMark, nullptr, bufferSize);
    std::vector<ReadLine> lines;
    std::string_view line;
    bool cut = false;
    while (reader.Next(line, limit, cut)) {
        lines.push_back({std::string(line), cut});
        EXPECT_EQ(reader.LineNumber(), lines.size());
        if (cut) break;
    }
    return lines;
}

// Read through every buffer size from one byte up, so that each line, each CR LF pair and the
// mark fall across two reads somewhere.
void ExpectLinesAtEveryBufferSize(std::string_view input, bool skipMark, std::size_t limit,
                                  const std::vector<ReadLine>& expected) {
    for (std::size_t size = 1; size <= input.size() + 1; ++size) {
        EXPECT_EQ(ReadAll(input, skipMark, limit, size), expected) << "read " << size << " a time";
    }
    EXPECT_EQ(ReadAll(input, skipMark, limit, cli::LineReader::kBufferSize), expected);
}

struct SplitCase {
    const char* name;
    std::string input;
    bool skipMark;
    std::vector<std::string> lines;
};

void PrintTo(const SplitCase& c, std::ostream* os) {
    *os << c.name;
}

class LineSplitting : public testing::TestWithParam<SplitCase> {};

TEST_P(LineSplitting, GivesTheLinesWhereverTheReadsEnd) {
    const SplitCase& c = GetParam();
    std::vector<ReadLine> expected;
    for (const std::string& text : c.lines) expected.push_back({text, false});
    ExpectLinesAtEveryBufferSize(c.input, c.skipMark, std::string_view::npos, expected);
}

const SplitCase kSplitCases[] = {
    {"Empty", "", false, {}},
    {"LfEnds", "11100000\n01100000\n", false, {"11100000", "01100000"}},
    {"CrLfEnds", "11100000\r\n01100000\r\n", false, {"11100000", "01100000"}},
    {"LoneCrEnds", "11100000\r01100000\r", false, {"11100000", "01100000"}},
    {"LastLineWithoutEnd", "a\nb", false, {"a", "b"}},
    {"OnlyALineEnd", "\n", false, {""}},
    {"EmptyLinesKept", "\n\r\n\r", false, {"", "", ""}},
    // The CR of "\r\r\n" ends a line of its own; the CR LF after it ends the next.
    {"CrBeforeCrLf", "a\r\r\nb", false, {"a", "", "b"}},
    {"LfCrIsTwoEnds", "a\n\rb", false, {"a", "", "b"}},
    {"MixedEnds", "a\r\n\r\nb\n\rc", false, {"a", "", "b", "", "c"}},
    {"ControlCharactersStay", "\t\x1A\x0C\n", false, {"\t\x1A\x0C"}},
    {"WindowsBytesStay", "\xCF\xF0\xE8\xE2\xE5\xF2\r\n", false, {"\xCF\xF0\xE8\xE2\xE5\xF2"}},
    {"MarkTakenOff",
     "\xEF\xBB\xBF"
     "abc\r\nd",
     true,
     {"abc", "d"}},
    {"MarkKeptWhenNotAsked",
     "\xEF\xBB\xBF"
     "abc",
     false,
     {"\xEF\xBB\xBF"
      "abc"}},
    {"MarkOnlyAtTheStart",
     "a\n\xEF\xBB\xBF"
     "b",
     true,
     {"a",
      "\xEF\xBB\xBF"
      "b"}},
    {"MarkOfTheFirstLineOnly",
     "\xEF\xBB\xBF\xEF\xBB\xBF"
     "a",
     true,
     {"\xEF\xBB\xBF"
      "a"}},
    {"MarkBeforeAnEmptyLine", "\xEF\xBB\xBF\r\nx", true, {"", "x"}},
    // Its first two bytes are no mark: the line is the bytes as they are.
    {"HalfAMark",
     "\xEF\xBB"
     "a",
     true,
     {"\xEF\xBB"
      "a"}},
    {"MarkWithoutUtf8Text", "\xEF\xBB\xBF\xCF\xF0\n", true, {"\xCF\xF0"}},
};

INSTANTIATE_TEST_SUITE_P(Inputs, LineSplitting, testing::ValuesIn(kSplitCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LineSplitting, LineLongerThanTheBuffer) {
    const std::string longLine(3 * cli::LineReader::kBufferSize + 5, '1');
    const std::string input = "a\r" + longLine + "\r\nb";
    for (const std::size_t size : {std::size_t{7}, cli::LineReader::kBufferSize}) {
        EXPECT_EQ(ReadAll(input, false, std::string_view::npos, size),
                  (std::vector<ReadLine>{{"a"}, {longLine}, {"b"}}));
    }
}

struct LimitCase {
    const char* name;
    std::string input;
    bool skipMark;
    std::size_t limit;
    std::vector<ReadLine> lines;
};

void PrintTo(const LimitCase& c, std::ostream* os) {
    *os << c.name;
}

class LineLimit : public testing::TestWithParam<LimitCase> {};

TEST_P(LineLimit, CutsALongerLineAndNoOther) {
    const LimitCase& c = GetParam();
    ExpectLinesAtEveryBufferSize(c.input, c.skipMark, c.limit, c.lines);
}

const LimitCase kLimitCases[] = {
    {"WithinTheLimit", "abcd\nab\n", false, 4, {{"abcd"}, {"ab"}}},
    {"OneByteOver", "abcde\nab\n", false, 4, {{"abcd", true}}},
    {"LaterLineOver", "ab\r\nabcdefgh", false, 4, {{"ab"}, {"abcd", true}}},
    {"LastLineOverWithoutEnd", "abcdef", false, 5, {{"abcde", true}}},
    {"TheLineEndIsNotCounted", "abcd\r\n", false, 4, {{"abcd"}}},
    {"LimitOfOne", "a\nbc\n", false, 1, {{"a"}, {"b", true}}},
    {"WindowsBytesCountAsOne", "\xCF\xF0\xE8\xE2\n", false, 3, {{"\xCF\xF0\xE8", true}}},
    {"Utf8BytesCountEach", "\xD0\x9F\xD1\x80\n", false, 3, {{"\xD0\x9F\xD1", true}}},
    // The mark is no part of the text, so it counts towards no limit.
    {"MarkNotCounted",
     "\xEF\xBB\xBF"
     "abcd\n",
     true,
     4,
     {{"abcd"}}},
    {"MarkedLineOver",
     "\xEF\xBB\xBF"
     "abcde\n",
     true,
     4,
     {{"abcd", true}}},
    // Without a mark, the first line has the same limit as any other.
    {"UnmarkedFirstLineOver", "abcdef\n", true, 4, {{"abcd", true}}},
    {"UnmarkedFirstLineOneOver", "abcde", true, 4, {{"abcd", true}}},
    {"UnmarkedFirstLineWithin", "abcd\nx\n", true, 4, {{"abcd"}, {"x"}}},
    {"MarkOnALaterLineCounted",
     "a\n\xEF\xBB\xBF"
     "b\n",
     true,
     4,
     {{"a"},
      {"\xEF\xBB\xBF"
       "b"}}},
    {"MarkOnALaterLineOver",
     "a\n\xEF\xBB\xBF"
     "bc\n",
     true,
     4,
     {{"a"},
      {"\xEF\xBB\xBF"
       "b",
       true}}},
};

INSTANTIATE_TEST_SUITE_P(Inputs, LineLimit, testing::ValuesIn(kLimitCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Whoever reads the output may be what the input waits for (a terminal, the other end of a
// pipe): the lines written so far go out before each read, and not before.
TEST(LineWriterAndReader, OutputGoesOutBeforeTheReaderWaits) {
    const TemporaryFile output;
    const TemporaryFile input("a\nb\nc\n");
    cli::LineWriter writer(output.handle());
    cli::LineReader reader(input.handle(), "input", false, &writer, 4);
    std::string_view line;
    ASSERT_TRUE(reader.Next(line));  // "a\nb\n" read
    writer.Write("A");
    ASSERT_TRUE(reader.Next(line));  // "b", from what was read
    EXPECT_EQ(output.Contents(), "");
    writer.Write("B");
    ASSERT_TRUE(reader.Next(line));  // a read for "c"
    EXPECT_EQ(line, "c");
    EXPECT_EQ(output.Contents(), "A\nB\n");
    writer.Write("C");
    writer.Flush();
    EXPECT_EQ(output.Contents(), "A\nB\nC\n");
}

TEST(LineWriter, KeepsLinesLargerThanItsBuffer) {
    const TemporaryFile output;
    const std::string line(5 * cli::LineWriter::kChunk + 3, 'x');
    {
        cli::LineWriter writer(output.handle());
        writer.Write("first");
        writer.Write(line);
        writer.Append('y');
        writer.WriteRaw("z\n");
        writer.Flush();
    }
    EXPECT_EQ(output.Contents(), "first\n" + line + "\nyz\n");
}

// A character at a time fills the buffer to the last byte, over and over.
TEST(LineWriter, KeepsEveryCharacterAppendedOneByOne) {
    const TemporaryFile output;
    std::string expected;
    {
        cli::LineWriter writer(output.handle());
        for (std::size_t k = 0; k < 9 * cli::LineWriter::kChunk + 5; ++k) {
            const char c = static_cast<char>('a' + k % 26);
            writer.Append(c);
            expected += c;
            if (k % 1000 == 999) {
                writer.Append("\r\n");
                expected += "\r\n";
            }
        }
        writer.Flush();
    }
    EXPECT_EQ(output.Contents(), expected);
}

// Each byte's character in UTF-8, as Python's codecs give it. The byte that the code page leaves
// empty stands for U+0098, so that every byte is a character.
std::string Utf8OfByte(unsigned char b) {
    const std::string_view utf8 = codec_tables::kCp1251ToUtf8[b];
    return utf8.empty() ? "\xC2\x98" : std::string(utf8);
}

std::string Utf8OfText(std::string_view cp1251) {
    std::string out;
    for (const char ch : cp1251) out += Utf8OfByte(static_cast<unsigned char>(ch));
    return out;
}

// Both ways, each conversion the program has: one character, runs of Russian letters, ASCII
// and the rest of the code page, so that every path for a run and for its end is taken.
void ExpectBothWays(std::string_view cp1251) {
    const std::string utf8 = Utf8OfText(cp1251);
    std::string appended = "before ";
    cli::AppendCp1251AsUtf8(cp1251, appended);
    EXPECT_EQ(appended, "before " + utf8);
    std::string buffer(3 * cp1251.size() + 1, '\0');
    const char* end = cli::PutCp1251AsUtf8(cp1251, buffer.data());
    EXPECT_EQ(std::string_view(buffer.data(), static_cast<std::size_t>(end - buffer.data())), utf8);
    std::string back = "left over";
    EXPECT_FALSE(cli::Utf8ToCp1251(utf8, back).has_value());
    EXPECT_EQ(back, cp1251);
    cli::Decoder decoder(cli::Encoding::kUtf8);
    std::string_view decoded;
    EXPECT_FALSE(decoder.Decode(utf8, decoded).has_value());
    EXPECT_EQ(decoded, cp1251);
}

TEST(CodePage, EveryByteBothWays) {
    for (unsigned b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        EXPECT_EQ(cli::Cp1251CharAsUtf8(byte), Utf8OfByte(byte)) << "byte " << b;
        ExpectBothWays(std::string(1, static_cast<char>(byte)));
    }
}

TEST(CodePage, RunsOfEachKindBothWays) {
    // A byte of each kind: a Russian letter, ASCII, a two-byte character outside the letters
    // (Ё), a three-byte one (the euro sign), the unassigned byte.
    const std::string kinds =
        "\xC0\xFF\xE0"
        "A0 "
        "\xA8\xB8"
        "\x88"
        "\x98";
    for (std::size_t length = 0; length <= 40; ++length) {
        for (const char kind : kinds) {
            std::string text(length, kind);
            ExpectBothWays(text);
            // A run broken by each other kind, early and late.
            for (const char other : kinds) {
                std::string broken = text + other + text;
                ExpectBothWays(broken);
            }
        }
    }
    std::string alphabet;
    for (unsigned b = 0xC0; b < 0x100; ++b) alphabet += static_cast<char>(b);
    ExpectBothWays(alphabet + alphabet);
    ExpectBothWays("Напряжение 12 В; Ёлка, «ёж» — 5 €");
}

struct DecodeErrorCase {
    const char* name;
    std::string utf8;
    std::string before;  // in Windows-1251: what was decoded before the error
    std::size_t column;
    std::string reason;
};

void PrintTo(const DecodeErrorCase& c, std::ostream* os) {
    *os << c.name;
}

class Utf8Errors : public testing::TestWithParam<DecodeErrorCase> {};

TEST_P(Utf8Errors, NameTheColumnAndKeepWhatCameBefore) {
    const DecodeErrorCase& c = GetParam();
    std::string out;
    const auto error = cli::Utf8ToCp1251(c.utf8, out);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->column, c.column);
    EXPECT_EQ(error->reason, c.reason);
    EXPECT_EQ(out, c.before);
    cli::Decoder decoder(cli::Encoding::kUtf8);
    std::string_view decoded;
    const auto again = decoder.Decode(c.utf8, decoded);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->column, c.column);
    EXPECT_EQ(decoded, c.before);
}

const DecodeErrorCase kDecodeErrorCases[] = {
    {"StrayContinuation", "\x80", "", 1, "not UTF-8 (byte 0x80)"},
    {"ByteNeverInUtf8", "ab\xFF", "ab", 3, "not UTF-8 (byte 0xFF)"},
    {"CutShortAtTheEnd", "\xD0\x9F\xD1", "\xCF", 2, "not UTF-8 (sequence cut short)"},
    {"LeadWithoutContinuation", "\xD0\x9F\xD1 x", "\xCF", 2, "not UTF-8 (byte 0xD1)"},
    // A digit after the lead would make U+00B0 were its top bits not looked at.
    {"LeadBeforeADigit",
     "\xC2\xA0\xC2"
     "0",
     "\xA0", 2, "not UTF-8 (byte 0xC2)"},
    {"AfterARunOfLetters",
     "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\xD0\xB0\xD0\xB1\xD0\xB2\xD0",
     "\xCF\xF0\xE8\xE2\xE5\xF2\xE0\xE1\xE2", 10, "not UTF-8 (sequence cut short)"},
    {"OverlongSlash", "a\xC0\xAF", "a", 2, "not UTF-8 (byte 0xC0)"},
    {"OverlongThreeBytes", "\xE0\x80\xAF", "", 1, "not UTF-8 (byte 0xE0)"},
    {"Surrogate", "\xED\xA0\x80", "", 1, "not UTF-8 (byte 0xED)"},
    {"BeyondUnicode", "\xF4\x90\x80\x80", "", 1, "not UTF-8 (byte 0xF4)"},
    {"CheckMark", "x\xE2\x82\xAC\xE2\x9C\x93", "x\x88", 3,
     "character \"\xE2\x9C\x93\" (U+2713) is not in Windows-1251"},
    {"Emoji", "\xF0\x9F\x98\x80", "", 1,
     "character \"\xF0\x9F\x98\x80\" (U+01F600) is not in Windows-1251"},
    // A C1 control would act on the terminal the message goes to.
    {"C1Control", "\xC2\x85", "", 1, "character \"\\u0085\" (U+0085) is not in Windows-1251"},
    {"GreekAlpha", "\xCE\xB1", "", 1, "character \"\xCE\xB1\" (U+03B1) is not in Windows-1251"},
};

INSTANTIATE_TEST_SUITE_P(Inputs, Utf8Errors, testing::ValuesIn(kDecodeErrorCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Decoder, Cp1251InputIsTheBytesThemselves) {
    cli::Decoder decoder(cli::Encoding::kCp1251);
    const std::string raw = "\xCF\xF0\x98\xFF\x80";
    std::string_view text;
    EXPECT_FALSE(decoder.Decode(raw, text).has_value());
    EXPECT_EQ(text.data(), raw.data());
    EXPECT_EQ(text.size(), raw.size());
}

TEST(Decoder, LongerLinesAfterShorterOnes) {
    cli::Decoder decoder(cli::Encoding::kUtf8);
    std::string_view text;
    for (const std::size_t n : {1, 3, 2, 100, 5, 1000}) {
        std::string cp1251;
        for (std::size_t k = 0; k < n; ++k) cp1251 += static_cast<char>(0xC0 + k % 64);
        EXPECT_FALSE(decoder.Decode(Utf8OfText(cp1251), text).has_value());
        EXPECT_EQ(text, cp1251);
    }
}

struct CharacterCase {
    const char* name;
    unsigned char cp1251;
    std::string description;
};

void PrintTo(const CharacterCase& c, std::ostream* os) {
    *os << c.name;
}

class CharacterDescription : public testing::TestWithParam<CharacterCase> {};

TEST_P(CharacterDescription, QuotesOnlyWhatShows) {
    EXPECT_EQ(cli::DescribeCharacter(GetParam().cp1251), GetParam().description);
}

const CharacterCase kCharacterCases[] = {
    {"Letter", 'A', "\"A\" (U+0041)"},
    {"RussianLetter", 0xC0, "\"\xD0\x90\" (U+0410)"},
    {"NoBreakSpace", 0xA0, "\"\xC2\xA0\" (U+00A0)"},
    {"Escape", 0x1B, "U+001B"},
    {"Delete", 0x7F, "U+007F"},
    {"Unassigned", 0x98, "U+0098"},
    {"Euro", 0x88, "\"\xE2\x82\xAC\" (U+20AC)"},
};

INSTANTIATE_TEST_SUITE_P(Characters, CharacterDescription, testing::ValuesIn(kCharacterCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct TypedCase {
    const char* name;
    std::vector<std::string> pieces;  // as the console hands them over
    bool finished;                    // the console gives nothing more after them
    std::string input;
    bool ended;
};

void PrintTo(const TypedCase& c, std::ostream* os) {
    *os << c.name;
}

class ConsoleCtrlZ : public testing::TestWithParam<TypedCase> {};

TEST_P(ConsoleCtrlZ, EndsTheInputOnlyAloneOnALine) {
    const TypedCase& c = GetParam();
    cli::TypedInput typed;
    std::string out;
    for (const std::string& piece : c.pieces) typed.Take(piece, out);
    if (c.finished) typed.Finish();
    EXPECT_EQ(out, c.input);
    EXPECT_EQ(typed.Ended(), c.ended);
}

const TypedCase kTypedCases[] = {
    {"PlainLines", {"11100000\r\n", "01100000\r\n"}, false, "11100000\r\n01100000\r\n", false},
    {"AloneEnds", {"a\r\n", "\x1A\r\n", "after\r\n"}, false, "a\r\n", true},
    {"AloneWithTypedAhead", {"a\r\n\x1A\r\nafter\r\n"}, false, "a\r\n", true},
    {"AloneBeforeLf", {"\x1A\n"}, false, "", true},
    {"InsideALine",
     {"a\x1A"
      "b\r\n"},
     false,
     "a\x1A"
     "b\r\n",
     false},
    {"StartingALine",
     {"\x1A"
      "b\r\n"},
     false,
     "\x1A"
     "b\r\n",
     false},
    {"TwoAtTheStart", {"\x1A\x1A\r\n"}, false, "\x1A\x1A\r\n", false},
    {"HeldAcrossPieces", {"\x1A", "\r\n"}, false, "", true},
    {"HeldThenMore",
     {"\x1A", "b\r\n"},
     false,
     "\x1A"
     "b\r\n",
     false},
    {"LastWithoutLineEnd", {"a\r\n\x1A"}, true, "a\r\n", true},
    {"NothingTyped", {}, true, "", true},
};

INSTANTIATE_TEST_SUITE_P(Typing, ConsoleCtrlZ, testing::ValuesIn(kTypedCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

/*
 * Checks a source rewriter that finds segment patterns in C and assembler text and writes them
 * back for another segment order. The tests go from the inside out: lexers, reading and formatting
 * of one literal, the bit map between two orders, and then the rewriter with its output, notes and
 * counts. The lexer and rewriter tests also cover input that arrives in pieces, where a token or
 * an item may be undecided until more bytes come. The helpers turn tokens, notes and settings into
 * plain text or short rows, so that a table row can state its whole expectation.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "remap/asm_lexer.h"
#include "remap/c_lexer.h"
#include "remap/literal.h"
#include "remap/order.h"
#include "remap/rewriter.h"
#include "tests/named_cases.h"

namespace {

using named_cases::operator<<;
using remap::Language;
using remap::TokenKind;

// ---- The lexers: a line in, its tokens out, each as kind letter and text.

char KindLetter(TokenKind kind) {
    switch (kind) {
        case TokenKind::kBlank:
            return '_';
        case TokenKind::kLineEnd:
            return 'E';
        case TokenKind::kComment:
            return 'C';
        case TokenKind::kText:
            return 'T';
        case TokenKind::kNumber:
            return 'N';
        case TokenKind::kWord:
            return 'W';
        case TokenKind::kPunct:
            return 'P';
    }
    // Reached only if kind holds none of the values listed above; the mark then shows up in the
    // token text and fails the comparison.
    return '?';
}

// Tokens joined as "N:0x3F P:, ..."; blanks are left out, and a preprocessor token is marked
// with '#'. Pieces of one kind in a row (a comment across a line's pieces) are joined.
template <typename Lexer>
std::string Tokens(std::string_view text) {
    Lexer lexer;
    const char* p = text.data();
    const char* end = p + text.size();
    std::string out;
    remap::Token token;
    char last = 0;
    // The true says that no more input follows, so the lexer has to decide tokens at the end of
    // the text instead of waiting for more.
    while (lexer.Next(p, end, true, token)) {
        const char kind = KindLetter(token.kind);
        if (kind == '_') {
            // Forgetting the last kind at a blank keeps two comments or two strings apart when
            // only a blank stands between them.
            last = 0;
            continue;
        }
        // Only comment and text pieces are joined. Two neighbouring numbers or words are separate
        // tokens and have to stay visible as such. A line end sets last to 'E', so a comment that
        // runs over two lines shows as two C entries.
        if (kind == last && (kind == 'C' || kind == 'T')) {
            out.append(token.text);
            continue;
        }
        if (!out.empty()) out += ' ';
        out += kind;
        if (token.directive) out += '#';
        out += ':';
        // Line ends are printed as one sign, so CR, LF and CR LF look alike in the expected text,
        // and a CR LF read as two tokens would show as two entries.
        out.append(token.kind == TokenKind::kLineEnd ? std::string_view("/") : token.text);
        last = kind;
    }
    // Next also returns false when it gets stuck, so the position has to be checked as well as the
    // tokens.
    EXPECT_EQ(p, end) << "the lexer stopped before the end";
    return out;
}

struct LexCase {
    const char* name;
    std::string_view text;
    std::string_view tokens;
};

class CLexerTest : public testing::TestWithParam<LexCase> {};

TEST_P(CLexerTest, Tokens) {
    EXPECT_EQ(Tokens<remap::CLexer>(GetParam().text), GetParam().tokens);
}

// Two rules are easy to break. A backslash before the line end carries a line comment or a
// directive on to the next line, so the 0x3F below "#if X \" still has the '#' mark, while the
// 0x06 after it has none. An apostrophe without a partner in a directive is plain punctuation, so
// in "#error don't 0x3F" the number is still seen, whereas an unclosed double quote makes text up
// to the line end.
INSTANTIATE_TEST_SUITE_P(
    Lines, CLexerTest,
    testing::Values(
        LexCase{"numbers", "0x3F 0b0011u 63 077 1.5e+3 0x1p-2 .5",
                "N:0x3F N:0b0011u N:63 N:077 N:1.5e+3 N:0x1p-2 N:.5"},
        LexCase{"digit_separators", "0b0011'1111 0x3F'FF 1'000'000",
                "N:0b0011'1111 N:0x3F'FF N:1'000'000"},
        LexCase{"semicolon_is_no_comment", "PORTB = 0b00111111; PORTC = 0b00000110;",
                "W:PORTB P:= N:0b00111111 P:; W:PORTC P:= N:0b00000110 P:;"},
        LexCase{"block_comment_after_semicolon", "x; /* 0b1;\n0b10 */ y",
                "W:x P:; C:/* 0b1; E:/ C:0b10 */ W:y"},
        LexCase{"line_comment", "a // 0x3F, 0x06\nb", "W:a C:// 0x3F, 0x06 E:/ W:b"},
        LexCase{"line_comment_spliced", "// one \\\n two\nc", "C:// one \\ E:/ C: two E:/ W:c"},
        LexCase{"strings_and_characters", R"(s = "0x3F\"," ; c = '\''; d = '0';)",
                R"(W:s P:= T:"0x3F\"," P:; W:c P:= T:'\'' P:; W:d P:= T:'0' P:;)"},
        LexCase{"apostrophe_in_error_text", "#error don't 0x3F\nx",
                "P#:# W#:error W#:don P#:' W#:t N#:0x3F E#:/ W:x"},
        LexCase{"preprocessor_lines", "  #define F_CPU 16000000UL\n#if X \\\n 0x3F\n0x06",
                "P#:# W#:define W#:F_CPU N#:16000000UL E#:/ P#:# W#:if W#:X P#:\\ E#:/ "
                "N#:0x3F E#:/ N:0x06"},
        LexCase{"hash_inside_a_line", "a # b", "W:a P:# W:b"},
        LexCase{"line_ends", "a\r\nb\rc\n", "W:a E:/ W:b E:/ W:c E:/"},
        LexCase{"arduino_and_cyrillic_words", "B00111111 Я0x3F", "W:B00111111 W:Я0x3F"},
        LexCase{"unterminated_string_ends_at_the_line", "\"abc\n0x3F", "T:\"abc E:/ N:0x3F"}),
    named_cases::CaseName{});

class AsmLexerTest : public testing::TestWithParam<LexCase> {};

TEST_P(AsmLexerTest, Tokens) {
    EXPECT_EQ(Tokens<remap::AsmLexer>(GetParam().text), GetParam().tokens);
}

// The same sign can start different tokens here. "$3F" is one number, but "$-1" is punctuation
// followed by an expression; "b'1'" is a number, but a b without quoted digits is a name. Bare
// "3F" is a number because it starts with a digit, while the f in "PCL,f" is a word. A lone CR
// ends a comment, so code after it is read as code.
INSTANTIATE_TEST_SUITE_P(
    Lines, AsmLexerTest,
    testing::Values(
        LexCase{"quoted_forms", "retlw b'00111111' B'1' h'3F' H'3f' d'63' D'63' o'77'",
                "W:retlw N:b'00111111' N:B'1' N:h'3F' N:H'3f' N:d'63' N:D'63' N:o'77'"},
        LexCase{"other_forms", "dt 0x3F, $3F, .63, 3Fh, 0E0h, 0101b, 77o, 3F",
                "W:dt N:0x3F P:, N:$3F P:, N:.63 P:, N:3Fh P:, N:0E0h P:, N:0101b P:, N:77o "
                "P:, N:3F"},
        LexCase{"location_counter", "goto $-1", "W:goto P:$ P:- N:1"},
        LexCase{"comment", "retlw 0x3F ; 0x06, b'1'", "W:retlw N:0x3F C:; 0x06, b'1'"},
        LexCase{"characters_and_strings", "dt \"a;b\", 'c', A'd', \"\\\"\"",
                "W:dt T:\"a;b\" P:, T:'c' P:, T:A'd' P:, T:\"\\\"\""},
        LexCase{"labels", "Table: addwf PCL,f", "W:Table P:: W:addwf W:PCL P:, W:f"},
        LexCase{"lone_cr_ends_comments", "; one\rretlw 1\r; two\rretlw 2",
                "C:; one E:/ W:retlw N:1 E:/ C:; two E:/ W:retlw N:2"},
        LexCase{"b_without_quote_is_a_name", "b hb b' x", "W:b W:hb W:b P:' W:x"}),
    named_cases::CaseName{});

// A token that may go on past the bytes at hand is not read until more come or the input
// ends.
TEST(LexerPieces, HoldsBackWhatTheNextBytesMayComplete) {
    // Each text could still change its meaning: "0x3" may go on as 0x3F, "/" may open a comment,
    // "\r" may be the first half of CR LF, and the apostrophe after 0b0011 may be a digit
    // separator.
    for (const std::string_view text : {"0x3", "abc", "/", "\r", "'a", "0b0011'"}) {
        remap::CLexer lexer;
        const char* p = text.data();
        remap::Token token;
        EXPECT_FALSE(lexer.Next(p, text.data() + text.size(), false, token)) << text;
        // The position must not move when nothing is returned; the caller offers the same bytes
        // again with more behind them.
        EXPECT_EQ(p, text.data()) << text;
    }
    // In assembler "3F" may still become 3Fh, and "$" or "." may be the start of a number or a
    // sign of its own.
    for (const std::string_view text : {"b'0101", "3F", "$", ".", "\r", "'"}) {
        remap::AsmLexer lexer;
        const char* p = text.data();
        remap::Token token;
        EXPECT_FALSE(lexer.Next(p, text.data() + text.size(), false, token)) << text;
    }
}

// ---- Literals: what a number says, and the same form with a new value.

struct FormatCase {
    const char* name;
    Language language;
    std::string_view text;
    unsigned value;  // the new value
    // The number of letters in the order. A binary literal too short for its new value is widened
    // to this many digits.
    std::size_t width;
    // The case for hexadecimal letters when the literal itself shows none; its own letters come
    // first.
    remap::LetterCase letters;
    std::string_view expected;
};

class FormatTest : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatTest, KeepsTheForm) {
    const FormatCase& c = GetParam();
    // Bare assembler digits are read in radix hex for the whole table, so "07" and "11" are
    // hexadecimal while the marked decimal forms keep their own base.
    const auto literal = c.language == Language::kC
                             ? remap::ReadCLiteral(c.text)
                             : remap::ReadAsmLiteral(c.text, remap::Radix::kHex);
    ASSERT_TRUE(literal.has_value());
    EXPECT_EQ(remap::Format(*literal, static_cast<std::uint8_t>(c.value), c.width, c.letters),
              c.expected);
}

constexpr auto kUp = remap::LetterCase::kUpper;
constexpr auto kLow = remap::LetterCase::kLower;

// A literal keeps its digit count as long as the new value fits: 0b110 with value 5 becomes 0b101,
// but with 0x60 it needs more and gets the full width, 0b01100000. Width 7 still gives eight
// digits for 0xB0, whose bit 7 is set. In assembler a number has to start with a digit, so 05h
// with value 0xA0 is written 0A0h, and that extra zero goes away again when 0A0h becomes 05h.
INSTANTIATE_TEST_SUITE_P(
    Forms, FormatTest,
    testing::Values(
        FormatCase{"binary_own_width", Language::kC, "0b00111111", 0xFC, 8, kUp, "0b11111100"},
        FormatCase{"binary_short_fits", Language::kC, "0b110", 0x5, 8, kUp, "0b101"},
        FormatCase{"binary_short_widens", Language::kC, "0b110", 0x60, 8, kUp, "0b01100000"},
        FormatCase{"binary_widens_to_seven", Language::kC, "0b110", 0x30, 7, kUp, "0b0110000"},
        FormatCase{"binary_seven_with_bit_seven", Language::kC, "0b110", 0xB0, 7, kUp,
                   "0b10110000"},
        FormatCase{"binary_suffix_kept", Language::kC, "0B00000111UL", 0xE0, 8, kUp,
                   "0B11100000UL"},
        FormatCase{"arduino", Language::kC, "B110", 0x60, 8, kUp, "B01100000"},
        FormatCase{"hex_own_case", Language::kC, "0x3f", 0xFC, 8, kUp, "0xfc"},
        FormatCase{"hex_a_alone_is_lower", Language::kC, "0x3a", 0x5C, 8, kUp, "0x5c"},
        FormatCase{"hex_no_letters_takes_the_tables", Language::kC, "0x07", 0xE0, 8, kLow, "0xe0"},
        FormatCase{"hex_single_digit_widens", Language::kC, "0x6", 0x60, 8, kUp, "0x60"},
        FormatCase{"hex_single_digit_fits", Language::kC, "0X1", 0x8, 8, kUp, "0X8"},
        FormatCase{"hex_three_digits", Language::kC, "0x007", 0xE0, 8, kUp, "0x0E0"},
        FormatCase{"decimal", Language::kC, "63u", 252, 8, kUp, "252u"},
        FormatCase{"asm_suffix_gets_a_leading_zero", Language::kAsm, "05h", 0xA0, 8, kUp, "0A0h"},
        FormatCase{"asm_suffix_drops_the_leading_zero", Language::kAsm, "0A0h", 0x05, 8, kUp,
                   "05h"},
        FormatCase{"asm_bare_hex", Language::kAsm, "07", 0xE0, 8, kUp, "0E0"},
        FormatCase{"asm_quoted_hex", Language::kAsm, "H'6'", 0x60, 8, kUp, "H'60'"},
        FormatCase{"asm_dollar", Language::kAsm, "$6", 0x60, 8, kLow, "$60"},
        FormatCase{"asm_quoted_decimal", Language::kAsm, "D'109'", 0xB6, 8, kUp, "D'182'"},
        FormatCase{"asm_dot_decimal", Language::kAsm, ".6", 96, 8, kUp, ".96"},
        FormatCase{"asm_padded_decimal_keeps_its_count", Language::kAsm, "D'007'", 6, 8, kUp,
                   "D'006'"},
        FormatCase{"asm_bare_hex_ending_in_b", Language::kAsm, "11", 0x1B, 8, kUp, "1B"}),
    named_cases::CaseName{});

TEST(ReadLiteral, WhatIsNoIntegerOrNoPattern) {
    // "08" starts like an octal number but holds an 8, "B2" and the nine digits after B are no
    // Arduino binary constants, and "0x" has no digits at all.
    for (const std::string_view text : {"1.5", "0x1p3", "08", "1e5", "B2", "B000000000", "0x"}) {
        EXPECT_FALSE(remap::ReadCLiteral(text).has_value()) << text;
    }
    // Eight digits of 0 and 1 look like a pattern, but in C the leading zero makes the number
    // octal.
    const auto octal = remap::ReadCLiteral("00111111");
    ASSERT_TRUE(octal.has_value());
    EXPECT_EQ(octal->base, remap::Base::kOctal);
    const auto separated = remap::ReadCLiteral("0b00000000'00111111");
    ASSERT_TRUE(separated.has_value());
    // The separator is reported so that the rewriter can leave such a number alone and say why.
    EXPECT_TRUE(separated->separator);
    EXPECT_TRUE(remap::ReadCLiteral("0x100")->Wide());
    // Leading zeros do not matter: the value decides, not the number of digits.
    EXPECT_TRUE(remap::ReadCLiteral("0b000000000111")->value == 7);

    // A bare number follows the radix; the suffix forms do not.
    EXPECT_EQ(remap::ReadAsmLiteral("10", remap::Radix::kHex)->value, 16u);
    EXPECT_EQ(remap::ReadAsmLiteral("10", remap::Radix::kDecimal)->value, 10u);
    EXPECT_EQ(remap::ReadAsmLiteral("10", remap::Radix::kOctal)->base, remap::Base::kOctal);
    // The suffix h wins over the decimal radix, so this is 16 and not 10.
    EXPECT_EQ(remap::ReadAsmLiteral("10h", remap::Radix::kDecimal)->value, 16u);
    EXPECT_EQ(remap::ReadAsmLiteral("101b", remap::Radix::kDecimal)->value, 5u);
    // The letter b is ambiguous: in radix hex it is a digit, so 1B is 27, while in radix decimal
    // the 101b above is binary 5.
    EXPECT_EQ(remap::ReadAsmLiteral("1B", remap::Radix::kHex)->value, 0x1Bu);
    // F is no decimal digit, so under this radix the text is no number, although the lexer returns
    // it as one.
    EXPECT_FALSE(remap::ReadAsmLiteral("3F", remap::Radix::kDecimal).has_value());
    EXPECT_FALSE(remap::ReadAsmLiteral("A'c'", remap::Radix::kHex).has_value());
}

// ---- Orders.

TEST(Order, BitMapMovesSegmentsAndKeepsTheRest) {
    // Moved bit by bit here, independently of MakeBitMap: segment s sits at bit
    // (n - 1 - position of s in the order).
    const auto move = [](unsigned v, std::string_view from, std::string_view to, bool invert) {
        const unsigned n = static_cast<unsigned>(from.size());
        // Keeps the bits above the order's letters: bit 7 for seven letters, bits 4 to 7 for four.
        unsigned out = v & ~((1u << n) - 1) & 0xFF;
        for (unsigned k = 0; k < n; ++k) {
            // From pgfedcba to abcdefgp the value 0x06 has b at bit 1 and c at bit 2. In the new
            // order b stands at position 1 and c at position 2, which are bits 6 and 5, so the
            // result is 0x60.
            if (v >> (n - 1 - k) & 1) out |= 1u << (n - 1 - to.find(from[k]));
        }
        // Inverts just the bits that belong to letters; the bits above them keep their value.
        return invert ? out ^ ((1u << n) - 1) : out;
    };
    struct Pair {
        std::string_view from, to;
    };
    // The pairs cover eight, seven and four letters, so the rule for the bits above the order is
    // tried with no, one and four such bits.
    for (const Pair pair : {Pair{"pgfedcba", "abcdefgp"}, Pair{"gfedcba", "abcdefg"},
                            Pair{"pabcdefg", "gfedcbap"}, Pair{"dcba", "abcd"}}) {
        remap::Order from, to;
        // ParseOrder returns a value when it rejects the text, so an empty result means the order
        // was read.
        ASSERT_FALSE(remap::ParseOrder(pair.from, from).has_value());
        ASSERT_FALSE(remap::ParseOrder(pair.to, to).has_value());
        for (const bool invert : {false, true}) {
            const remap::BitMap map = remap::MakeBitMap(from, to, invert);
            for (unsigned v = 0; v < 256; ++v) {
                // An assertion, so that a wrong map stops at its first bad value instead of
                // reporting up to 256 of them.
                ASSERT_EQ(map.table[v], move(v, pair.from, pair.to, invert))
                    << pair.from << " -> " << pair.to << " invert " << invert << " value " << v;
            }
        }
    }
}

TEST(Order, SevenLettersInvertedKeepBitSeven) {
    remap::Order order;
    ASSERT_FALSE(remap::ParseOrder("gfedcba", order).has_value());
    const remap::BitMap map = remap::MakeBitMap(order, order, true);
    // The order maps to itself, so only the inversion acts: 0x3F with its low seven bits flipped
    // is 0x40.
    EXPECT_EQ(map.table[0x3F], 0x40);
    EXPECT_EQ(map.table[0x06], 0x79);
    // Bit 7 of 0xBF is outside the seven letters and stays set, while the low bits turn from 0x3F
    // to 0x40, which gives 0xC0.
    EXPECT_EQ(map.table[0xBF], 0xC0);
}

// ---- The rewriter on sources.

struct Options {
    // Rows set these by designated initializers, which have to follow the declaration order, so a
    // reordering here breaks the tables.
    bool hex = false;
    bool dec = false;
    bool everywhere = false;
    bool invert = false;
    // Null sets no line filter; an empty string would set one that each line passes.
    const char* match = nullptr;  // a plain text the line must hold
};

remap::Settings MakeSettings(Language language, std::string_view from, std::string_view to,
                             const Options& options) {
    // The checks below are EXPECT and not ASSERT, because GoogleTest's fatal assertions need a
    // function that returns void.
    remap::Order f, t;
    EXPECT_FALSE(remap::ParseOrder(from, f).has_value());
    EXPECT_FALSE(remap::ParseOrder(to, t).has_value());
    remap::Settings settings;
    settings.map = remap::MakeBitMap(f, t, options.invert);
    settings.language = language;
    settings.hex = options.hex;
    settings.dec = options.dec;
    settings.everywhere = options.everywhere;
    if (options.match != nullptr) {
        // Copied into a string that the callback holds by value, so the filter does not depend on
        // the options once the settings are returned.
        const std::string text = options.match;
        settings.match = [text](std::string_view line) {
            return line.find(text) != std::string_view::npos;
        };
    }
    return settings;
}

struct Result {
    std::string out;
    // The notes as text, in the order in which the rewriter gave them, which need not be the order
    // of lines.
    std::vector<std::string> notes;
    remap::Counts counts;
};

std::string Describe(const remap::Note& note) {
    // Line and column both count from 1, and a tab is one column: in "\tretlw 0x3F" the literal
    // stands at 1:8.
    std::string s = std::to_string(note.line) + ":" + std::to_string(note.column) + " ";
    switch (note.kind) {
        case remap::Note::Kind::kLeft:
            return s + std::string(note.literal) + " " +
                   std::string(remap::ReasonText(note.reason));
        // Placed at the start of the table, with the number of literals rewritten before the slash
        // and the number left after it.
        case remap::Note::Kind::kPartlyConverted:
            return s + "partly " + std::to_string(note.rewritten) + "/" + std::to_string(note.left);
        case remap::Note::Kind::kLineTooLong:
            return s + "too long";
    }
    return s;
}

// Fed in pieces of `piece` bytes (0: all at once).
Result Rewrite(const remap::Settings& settings, std::string_view input, std::size_t piece = 0) {
    Result run;
    remap::Rewriter rewriter(settings,
                             [&](const remap::Note& note) { run.notes.push_back(Describe(note)); });
    // One more than the size, so the first piece takes the whole input. A step of 0 would feed
    // empty pieces forever.
    if (piece == 0) piece = input.size() + 1;
    for (std::size_t at = 0; at < input.size(); at += piece) {
        // substr shortens the last piece, and each call appends to run.out, so the output builds
        // up over the pieces.
        rewriter.Feed(input.substr(at, piece), run.out);
    }
    // The input's end settles what was still waiting for more bytes. Without this call, text held
    // back at the end would be absent from the output.
    rewriter.Finish(run.out);
    // Read after Finish, so that literals settled only at the end of the input are counted.
    run.counts = rewriter.counts();
    return run;
}

struct SourceCase {
    const char* name;
    Language language;
    const char* from;
    const char* to;
    Options options;
    std::string_view input;
    std::string_view expected;
};

// From pgfedcba to abcdefgp every byte is mirrored: 0x3F -> 0xFC, 0x06 -> 0x60, 0x07 -> 0xE0,
// 0x05 -> 0xA0, 0x87 -> 0xE1, 0x5B -> 0xDA, 0x4F -> 0xF2, 6 -> 96, 109 -> 182.
constexpr const char* kP = "pgfedcba";
constexpr const char* kA = "abcdefgp";

class SourceTest : public testing::TestWithParam<SourceCase> {};

TEST_P(SourceTest, Rewrites) {
    const SourceCase& c = GetParam();
    const remap::Settings settings = MakeSettings(c.language, c.from, c.to, c.options);
    const Result whole = Rewrite(settings, c.input);
    EXPECT_EQ(whole.out, c.expected);
    // Every cut gives what the whole gives.
    for (const std::size_t piece : {1, 2, 3, 7}) {
        // Pieces of one byte put a cut inside each longer token, between CR and LF, and inside the
        // byte order mark. Only the output is compared here, not the notes.
        EXPECT_EQ(Rewrite(settings, c.input, piece).out, whole.out) << "pieces of " << piece;
    }
}

// By default only binary items of initializer lists change; hex and dec admit the other bases, and
// everywhere also reaches code outside lists. Enum lists, comments, strings and operands of
// expressions stay. The letter case comes from the table as a whole: in "{0x07, 0x3f}" the first
// item has no letters, so it has to wait for the second before it can become 0xe0. A table that
// shows no case gets upper case, whatever earlier tables had. With inversion 0x06 is mirrored to
// 0x60 and then flipped to 0x9F.
INSTANTIATE_TEST_SUITE_P(
    C, SourceTest,
    testing::Values(
        SourceCase{"bare_numbers_are_never_binary",
                   Language::kC,
                   kP,
                   kA,
                   {},
                   "#define _XTAL_FREQ 10000000\n#define F_CPU 10000000\nlong m = 10000000;\n"
                   "const char d[] = {10000000, 00000111};\n",
                   "#define _XTAL_FREQ 10000000\n#define F_CPU 10000000\nlong m = 10000000;\n"
                   "const char d[] = {10000000, 00000111};\n"},
        SourceCase{"seven_letters_leave_a_baud_rate",
                   Language::kC,
                   "gfedcba",
                   "abcdefg",
                   {.everywhere = true},
                   "Serial.begin(1000000);\n",
                   "Serial.begin(1000000);\n"},
        SourceCase{"a_case_never_found_ends_upper",
                   Language::kC,
                   kP,
                   kA,
                   {.hex = true, .everywhere = true},
                   "x = 0x07; y = 1",
                   "x = 0xE0; y = 1"},
        SourceCase{"only_the_tables_by_default",
                   Language::kC,
                   kP,
                   kA,
                   {.hex = true},
                   "TRISB = 0b00000000; OPTION_REG = 0b10000111; PORTA = 0x1F;\n"
                   "Wire.write(0x21);\nconst uint8_t d[] = { 0x3F, 0x06, 0b00000111 };\n",
                   "TRISB = 0b00000000; OPTION_REG = 0b10000111; PORTA = 0x1F;\n"
                   "Wire.write(0x21);\nconst uint8_t d[] = { 0xFC, 0x60, 0b11100000 };\n"},
        SourceCase{"everywhere_reads_past_semicolons",
                   Language::kC,
                   kP,
                   kA,
                   {.everywhere = true},
                   "PORTB = 0b00111111; PORTC = 0b00000110; /* 0b00000111;\n0b00000111 */\n",
                   "PORTB = 0b11111100; PORTC = 0b01100000; /* 0b00000111;\n0b00000111 */\n"},
        SourceCase{"nested_lists_and_designators",
                   Language::kC,
                   kP,
                   kA,
                   {.hex = true},
                   "struct s f[] = { { 0x3F, 0x06 }, [2] = { .a = 0x07 } };\n",
                   "struct s f[] = { { 0xFC, 0x60 }, [2] = { .a = 0xE0 } };\n"},
        SourceCase{"expressions_stay",
                   Language::kC,
                   kP,
                   kA,
                   {.hex = true, .dec = true},
                   "int d[] = { 0x3F | 0x80, SEG(0x06), 100/4, -7, 0x07 };\n",
                   "int d[] = { 0x3F | 0x80, SEG(0x06), 100/4, -7, 0xE0 };\n"},
        SourceCase{"calls_in_a_body_are_no_items",
                   Language::kC,
                   kP,
                   kA,
                   {.dec = true},
                   "void f(void) { g(1, 2); int x[] = {6, 109}; }\n",
                   "void f(void) { g(1, 2); int x[] = {96, 182}; }\n"},
        SourceCase{"enum_values_stay",
                   Language::kC,
                   kP,
                   kA,
                   {.hex = true},
                   "enum { A = 0x3F, B = 0x06 };\n",
                   "enum { A = 0x3F, B = 0x06 };\n"},
        SourceCase{"values_not_digit_counts",
                   Language::kC,
                   kP,
                   kA,
                   {.hex = true},
                   "x = {0x6, 0b111111, 0b110, 0x0007};\n",
                   "x = {0x60, 0b11111100, 0b01100000, 0x00E0};\n"},
        SourceCase{"letter_case_from_the_table",
                   Language::kC,
                   kP,
                   kA,
                   {.hex = true},
                   "a = {0x3f, 0x07};\nb = {0x07, 0x3f};\nc = {0x07, 0x06};\nd = {0X07, 0x5B};\n",
                   "a = {0xfc, 0xe0};\nb = {0xe0, 0xfc};\nc = {0xE0, 0x60};\nd = {0XE0, 0xDA};\n"},
        SourceCase{"seven_letters_convert_the_whole_table",
                   Language::kC,
                   "gfedcba",
                   "abcdefg",
                   {.hex = true},
                   "x = { 0b00111111, 0x06, 0xBF, 0b10111111 };\n",
                   "x = { 0b01111110, 0x30, 0xFE, 0b11111110 };\n"},
        SourceCase{"separators_make_one_number",
                   Language::kC,
                   kP,
                   kA,
                   {.hex = true},
                   "x = { 0b00000000'00111111, 0x3F'FF, 0b0011'1111 };\n",
                   "x = { 0b00000000'00111111, 0x3F'FF, 0b0011'1111 };\n"},
        SourceCase{"arduino_constants",
                   Language::kC,
                   kP,
                   kA,
                   {},
                   "byte d[] PROGMEM = {B00111111, B110, B2};\nbyte x = B00000111;\n",
                   "byte d[] PROGMEM = {B11111100, B01100000, B2};\nbyte x = B00000111;\n"},
        SourceCase{"comments_strings_characters_between_items",
                   Language::kC,
                   kP,
                   kA,
                   {},
                   "x = { 0b00000111 /* 0b00000111 */ , // 0b00000111\n"
                   "#if DP\n 0b10000000,\n#endif\n '0', \"0b00000111\", 0b00000111 };\n",
                   "x = { 0b11100000 /* 0b00000111 */ , // 0b00000111\n"
                   "#if DP\n 0b00000001,\n#endif\n '0', \"0b00000111\", 0b11100000 };\n"},
        SourceCase{"invert_and_crlf",
                   Language::kC,
                   kP,
                   kA,
                   {.hex = true, .invert = true},
                   "x = {\r\n  0x3F,\r\n  0x06\r\n};",
                   "x = {\r\n  0x03,\r\n  0x9F\r\n};"},
        SourceCase{"byte_order_mark",
                   Language::kC,
                   kP,
                   kA,
                   {.dec = true},
                   "\xEF\xBB\xBFx = {6};",
                   "\xEF\xBB\xBFx = {96};"},
        SourceCase{"match_narrows_to_lines",
                   Language::kC,
                   kP,
                   kA,
                   {.match = "keep"},
                   "x = { 0b00000111, // keep\r0b00000111 };\r",
                   "x = { 0b11100000, // keep\r0b00000111 };\r"}),
    named_cases::CaseName{});

// Operands of retlw and of data directives such as dt and db count as tables; movlw is reached
// only with everywhere. The radix starts as hex and follows the source: a bare 6 becomes 60, after
// "radix dec" it becomes 96, and in octal it stays. For the same reason 0101b is first a
// hexadecimal number and later binary. Blank and comment lines do not break a run of retlw, but
// goto does, so the lower case found in 0x3f holds for the 0x07 above it and not for the one after
// goto.
INSTANTIATE_TEST_SUITE_P(
    Asm, SourceTest,
    testing::Values(
        SourceCase{"operands_of_table_directives",
                   Language::kAsm,
                   kP,
                   kA,
                   {},
                   "\tmovlw b'00000111'\nTable\taddwf PCL,f\n\tretlw b'00000111'\n"
                   "lbl: RETLW B'00111111'\n\tdt b'1', b'110'\n\tde b'00000110'\n"
                   "\tdb 0101b\n\tradix dec\n\tdb 0101b\n\tdata 111B\n",
                   "\tmovlw b'00000111'\nTable\taddwf PCL,f\n\tretlw b'11100000'\n"
                   "lbl: RETLW B'11111100'\n\tdt b'10000000', b'01100000'\n\tde b'01100000'\n"
                   "\tdb 0101b\n\tradix dec\n\tdb 10100000b\n\tdata 11100000B\n"},
        SourceCase{"radix_decides_a_bare_number",
                   Language::kAsm,
                   kP,
                   kA,
                   {.hex = true, .dec = true},
                   "\tretlw 6\n\tradix dec\n\tretlw 6\n\tlist p=16f84a, r=oct\n\tretlw 6\n"
                   "\tLIST R = HEX\n\tretlw 3F\n\tradix decimal\n\tretlw 6\n",
                   "\tretlw 60\n\tradix dec\n\tretlw 96\n\tlist p=16f84a, r=oct\n\tretlw 6\n"
                   "\tLIST R = HEX\n\tretlw 0FC\n\tradix decimal\n\tretlw 96\n"},
        SourceCase{"hex_forms_and_single_digits",
                   Language::kAsm,
                   kP,
                   kA,
                   {.hex = true},
                   "\tretlw 0x6\n\tretlw 6h\n\tretlw H'6'\n\tretlw $6\n\tretlw 05h\n\tretlw 0A0h\n",
                   "\tretlw 0x60\n\tretlw 60h\n\tretlw H'60'\n\tretlw $60\n\tretlw 0A0h\n"
                   "\tretlw 05h\n"},
        SourceCase{"decimal_forms",
                   Language::kAsm,
                   kP,
                   kA,
                   {.dec = true},
                   "\tretlw .109\n\tretlw D'109'\n\tretlw 109\n",
                   "\tretlw .182\n\tretlw D'182'\n\tretlw 109\n"},
        SourceCase{"lone_cr_comments",
                   Language::kAsm,
                   kP,
                   kA,
                   {},
                   "; table\r\tretlw b'00000111' ; 7\r\tretlw b'00000110'\r",
                   "; table\r\tretlw b'11100000' ; 7\r\tretlw b'01100000'\r"},
        SourceCase{"strings_and_expressions_in_dt",
                   Language::kAsm,
                   kP,
                   kA,
                   {.hex = true},
                   "\tdt \"b'00000111'\", 0x07, 0x07|0x80, 'a'\n",
                   "\tdt \"b'00000111'\", 0xE0, 0x07|0x80, 'a'\n"},
        SourceCase{"everywhere_and_match",
                   Language::kAsm,
                   kP,
                   kA,
                   {.everywhere = true, .match = "movlw"},
                   "\tmovlw b'00000111'\n\tmovwf PORTB\n\tbsf STATUS, b'00000111'\n",
                   "\tmovlw b'11100000'\n\tmovwf PORTB\n\tbsf STATUS, b'00000111'\n"},
        SourceCase{"invert_seven_letters",
                   Language::kAsm,
                   "gfedcba",
                   "gfedcba",
                   {.hex = true, .invert = true},
                   "\tdt 0x3F, 0x06\n",
                   "\tdt 0x40, 0x79\n"},
        SourceCase{"letter_case_across_a_run",
                   Language::kAsm,
                   kP,
                   kA,
                   {.hex = true},
                   "\tretlw 0x07\n; gap\n\n\tretlw 0x3f\n\tgoto $\n\tretlw 0x07\n",
                   "\tretlw 0xe0\n; gap\n\n\tretlw 0xfc\n\tgoto $\n\tretlw 0xE0\n"}),
    named_cases::CaseName{});

struct NoteCase {
    const char* name;
    Language language;
    Options options;
    std::string_view input;
    // Compared as a whole, so a note that is absent, extra or out of order fails the case.
    std::vector<std::string> notes;
};

class NoteTest : public testing::TestWithParam<NoteCase> {};

TEST_P(NoteTest, TellsWhatWasLeft) {
    const NoteCase& c = GetParam();
    EXPECT_EQ(Rewrite(MakeSettings(c.language, kP, kA, c.options), c.input).notes, c.notes);
}

// A note on a partial table comes when the table ends, after the notes on its items: "4:8" is
// followed by "2:2", the start of the run. It is given only if the table has both rewritten and
// left literals, so the last retlw, a run of its own, gets none. In the first row one literal
// changes and eight stay, hence 1/8; the 2 in "[2] = 7" is a designator and is not counted. The
// byte order mark takes no column.
INSTANTIATE_TEST_SUITE_P(
    Notes, NoteTest,
    testing::Values(
        NoteCase{"every_reason_and_the_partial_table",
                 Language::kC,
                 {.hex = true},
                 "int d[] = { 0x3F, 0x1FF, 0x3F'FF, 63, 077, 0x3F | 0x80, SEG(6), [2] = 7 };",
                 {"1:19 0x1FF wider than a byte", "1:26 0x3F'FF a digit separator",
                  "1:35 63 decimal (--dec rewrites it)", "1:39 077 octal",
                  "1:44 0x3F part of an expression", "1:51 0x80 part of an expression",
                  "1:61 6 part of an expression", "1:71 7 decimal (--dec rewrites it)",
                  "1:11 partly 1/8"}},
        NoteCase{"nothing_outside_the_tables",
                 Language::kC,
                 {},
                 "x = 0x3F; f(63); y = {0b00000111};",
                 {}},
        NoteCase{"asm_run_and_its_start",
                 Language::kAsm,
                 {},
                 "\tmovlw 0x3F\n\tretlw b'00000111'\n\n\tRETLW 0x06\n\tgoto x\n\tretlw 0x06\n",
                 {"4:8 0x06 hexadecimal (--hex rewrites it)", "2:2 partly 1/1",
                  "6:8 0x06 hexadecimal (--hex rewrites it)"}},
        NoteCase{"a_table_left_whole_is_not_partial",
                 Language::kAsm,
                 {},
                 "\tretlw 0x3F\n\tretlw 0x06\n",
                 {"1:8 0x3F hexadecimal (--hex rewrites it)",
                  "2:8 0x06 hexadecimal (--hex rewrites it)"}},
        NoteCase{"columns_skip_the_byte_order_mark",
                 Language::kAsm,
                 {},
                 "\xEF\xBB\xBF\tretlw 0x3F",
                 {"1:8 0x3F hexadecimal (--hex rewrites it)"}}),
    named_cases::CaseName{});

TEST(Rewriter, CountsChangedLiteralsLinesAndDigitCounts) {
    const Result run =
        Rewrite(MakeSettings(Language::kAsm, kP, kA, {.hex = true}),
                "\tdt b'00000111', b'00000111'\n\tdt b'11111111', b'1', 07, 0x6, 05h\n");
    EXPECT_EQ(run.out,
              "\tdt b'11100000', b'11100000'\n\tdt b'11111111', b'10000000', 0E0, 0x60, 0A0h\n");
    // Two on the first line and four on the second; b'11111111' is its own mirror image and does
    // not count as changed.
    EXPECT_EQ(run.counts.literals, 6u);
    EXPECT_EQ(run.counts.lines, 2u);
    // b'1' grows to eight digits and 0x6 to two. In 0E0 and 0A0h the zero in front only makes the
    // number start with a digit, so those two still count as two digits.
    EXPECT_EQ(run.counts.resized, 2u);
    // 0B is the only way to write 0x0B in radix hex, and it counts one digit.
    remap::Settings seven = MakeSettings(Language::kAsm, "gfedcba", "abcdefg", {.hex = true});
    // 0x68 is 1101000 in seven bits, and mirrored it is 0001011, which is 0x0B.
    EXPECT_EQ(Rewrite(seven, "\tretlw 68\n").out, "\tretlw 0B\n");
    EXPECT_EQ(Rewrite(seven, "\tretlw 68\n").counts.resized, 1u);
}

TEST(Rewriter, GivesUpWaitingPastTheLimit) {
    // An item whose end lies beyond kMaxHeld bytes of comment is left, with a note, and the
    // output still comes whole.
    std::string input = "x = { 0b00000111 /*";
    // The rewriter can tell an item from part of an expression only by the token after it, and
    // this comment keeps that token out of reach.
    input.append(remap::kMaxHeld + 10, ' ');
    input += "*/ , 0b00000111 };";
    std::string expected = input;
    // rfind picks the second literal, the only one that is expected to change; the first stays as
    // written.
    expected.replace(expected.rfind("00000111"), 8, "11100000");
    const Result run = Rewrite(MakeSettings(Language::kC, kP, kA, {}), input, 4096);
    EXPECT_EQ(run.out, expected);
    // Only the first note is compared, because the table is also partly converted and may add a
    // note of its own at its end.
    EXPECT_EQ(run.notes.front(), "1:7 0b00000111 too far from the next item");
}

TEST(Rewriter, LongLineIsNotMatched) {
    std::string input = "\tretlw b'00000111'\n\tretlw b'00000111' ;";
    // The filter has to see a whole line before its literals can be decided, and this makes the
    // second line longer than the rewriter will hold.
    input.append(remap::kMaxHeld + 1, 'x');
    input += "\n\tretlw b'00000111'\n";
    std::string expected = input;
    // The first and the last literal change, and the one in the long line stays, although its text
    // would match the filter.
    expected.replace(expected.find("00000111"), 8, "11100000");
    expected.replace(expected.rfind("00000111"), 8, "11100000");
    // The result must not depend on whether the long line arrives at once or in pieces. Both
    // values are spelled as std::size_t so that the braced list has a single element type.
    for (const std::size_t piece : {std::size_t{0}, std::size_t{65536}}) {
        const Result run =
            Rewrite(MakeSettings(Language::kAsm, kP, kA, {.match = "retlw"}), input, piece);
        EXPECT_EQ(run.out, expected);
        // One note for the whole line at its first column, and none for the literal in it.
        EXPECT_EQ(run.notes, std::vector<std::string>{"2:1 too long"});
    }
}

TEST(LanguageOfPath, ByExtension) {
    // The extension is compared without regard to case, as the HPP below shows too.
    EXPECT_EQ(remap::LanguageOfPath("src/seg7.C"), Language::kC);
    EXPECT_EQ(remap::LanguageOfPath("sketch.ino"), Language::kC);
    EXPECT_EQ(remap::LanguageOfPath("font.HPP"), Language::kC);
    // The extension is taken from the last part of the path, so the dot in the directory name does
    // not make this C.
    EXPECT_EQ(remap::LanguageOfPath("dir.c/table.asm"), Language::kAsm);
    EXPECT_EQ(remap::LanguageOfPath("p16f84a.inc"), Language::kAsm);
    EXPECT_FALSE(remap::LanguageOfPath("table.s").has_value());
    EXPECT_FALSE(remap::LanguageOfPath("Makefile").has_value());
    // A name that is nothing but a dot and letters has no extension, so it gives no language, just
    // like an unknown extension or none.
    EXPECT_FALSE(remap::LanguageOfPath(".c").has_value());
}

}  // namespace

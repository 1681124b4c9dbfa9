// The literal rewriter of remap on arbitrary bytes, orders, languages and options:
// - fed in pieces it gives what it gives fed whole;
// - only number tokens change: the output lexes into the same tokens, the same but for numbers;
// - nothing outside the tables changes without --everywhere: with every table made no table
//   (each "=" turned into "+" in C, each table directive renamed in assembler), nothing
//   changes at all; nor does anything on a line that the line filter turns down;
// - a remap and its inverse give back the input, but for literals written with another digit
//   count and the letter case of a hexadecimal literal that took its table's case;
// - every note names a literal that stands at its place in the input.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "check.h"
#include "remap/asm_lexer.h"
#include "remap/c_lexer.h"
#include "remap/rewriter.h"

namespace {

struct Result {
    std::string out;
    remap::Counts counts;
    std::vector<remap::Note> notes;
    std::vector<std::string> literals;  // of the notes, which point into the rewriter
};

Result Run(const remap::Settings& settings, const std::string& text,
           const std::vector<std::size_t>& pieces) {
    Result result;
    remap::Rewriter rewriter(settings, [&](const remap::Note& note) {
        result.notes.push_back(note);
        result.literals.emplace_back(note.literal);
    });
    std::size_t at = 0;
    for (std::size_t size : pieces) {
        if (at >= text.size()) break;
        size = std::min(size, text.size() - at);
        rewriter.Feed(std::string_view(text).substr(at, size), result.out);
        at += size;
    }
    rewriter.Feed(std::string_view(text).substr(at), result.out);
    rewriter.Finish(result.out);
    result.counts = rewriter.counts();
    return result;
}

struct Lexed {
    remap::TokenKind kind;
    std::string text;
};

template <typename Lexer>
std::vector<Lexed> LexAll(const std::string& text) {
    Lexer lexer;
    std::vector<Lexed> tokens;
    const char* p = text.data();
    const char* end = p + text.size();
    remap::Token token;
    while (lexer.Next(p, end, true, token)) tokens.push_back({token.kind, std::string(token.text)});
    return tokens;
}

std::vector<Lexed> Lex(remap::Language language, const std::string& text) {
    return language == remap::Language::kC ? LexAll<remap::CLexer>(text)
                                           : LexAll<remap::AsmLexer>(text);
}

// A byte order mark starts the input, and no token: the size of the one `text` starts with.
std::size_t MarkSize(const std::string& text) {
    return text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The same source with no table in it, and no other change to how it lexes.
std::string WithoutTables(remap::Language language, std::string text) {
    if (language == remap::Language::kC) {
        std::replace(text.begin(), text.end(), '=', '+');
        return text;
    }
    static constexpr std::string_view kDirectives[] = {"retlw", "dt", "db", "data", "de"};
    const auto isWord = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
               c == '_' || static_cast<unsigned char>(c) >= 0x80;
    };
    for (std::size_t i = 0; i < text.size();) {
        if (!isWord(text[i])) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < text.size() && isWord(text[j])) ++j;
        for (const std::string_view d : kDirectives) {
            if (j - i != d.size()) continue;
            bool same = true;
            for (std::size_t k = 0; k < d.size(); ++k) same = same && Lower(text[i + k]) == d[k];
            // "q" starts no number form, so the word stays a word.
            if (same) text[i] = 'q';
        }
        i = j;
    }
    return text;
}

std::string UpperHex(std::string s) {
    for (char& c : s) {
        if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    }
    return s;
}

// The byte at each line and column, as the notes count them.
bool StandsAt(const std::string& text, const remap::Note& note, const std::string& literal) {
    std::size_t at = MarkSize(text);
    for (std::uint64_t line = 1; line < note.line && at < text.size(); ++at) {
        if (text[at] == '\n' ||
            (text[at] == '\r' && (at + 1 == text.size() || text[at + 1] != '\n'))) {
            ++line;
        }
    }
    at += note.column - 1;
    return text.compare(at, literal.size(), literal) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const std::size_t width = in.ConsumeIntegralInRange<std::size_t>(1, 8);
    std::array<std::uint8_t, 8> segments{};
    std::iota(segments.begin(), segments.end(), std::uint8_t{0});
    for (std::size_t k = 0; k < 8; ++k) {
        std::swap(segments[k], segments[in.ConsumeIntegralInRange<std::size_t>(k, 7)]);
    }
    remap::Order from;
    remap::Order to;
    from.size = to.size = width;
    std::copy_n(segments.begin(), width, from.segments.begin());
    std::copy_n(segments.begin(), width, to.segments.begin());
    for (std::size_t k = 0; k < width; ++k) {
        std::swap(to.segments[k],
                  to.segments[in.ConsumeIntegralInRange<std::size_t>(k, width - 1)]);
    }
    const bool invert = in.ConsumeBool();
    remap::Settings forward;
    forward.language = in.ConsumeBool() ? remap::Language::kC : remap::Language::kAsm;
    forward.hex = in.ConsumeBool();
    forward.dec = in.ConsumeBool();
    forward.everywhere = in.ConsumeBool();
    // Lines holding an "m": no rewriting puts one in or takes one out.
    const bool filtered = in.ConsumeBool();
    if (filtered) {
        forward.match = [](std::string_view line) {
            return line.find('m') != std::string_view::npos;
        };
    }
    std::vector<std::size_t> pieces(in.ConsumeIntegralInRange<std::size_t>(0, 6));
    for (std::size_t& piece : pieces) piece = in.ConsumeIntegralInRange<std::size_t>(1, 300);
    const std::string text = in.ConsumeRemainingBytesAsString();

    forward.map = remap::MakeBitMap(from, to, invert);
    remap::Settings backward = forward;
    backward.map = remap::MakeBitMap(to, from, invert);

    const Result whole = Run(forward, text, {});
    const std::string& out = whole.out;
    FUZZ_CHECK(Run(forward, text, pieces).out == out);
    FUZZ_CHECK(whole.counts.literals <= whole.counts.lines * out.size());
    FUZZ_CHECK((out == text) == (whole.counts.literals == 0));

    const std::size_t skip = MarkSize(text);
    FUZZ_CHECK(out.compare(0, skip, text, 0, skip) == 0);
    const std::vector<Lexed> before = Lex(forward.language, text.substr(skip));
    const std::vector<Lexed> after = Lex(forward.language, out.substr(skip));
    FUZZ_CHECK(before.size() == after.size());
    for (std::size_t k = 0; k < before.size(); ++k) {
        FUZZ_CHECK(before[k].kind == after[k].kind);
        const bool number = before[k].kind == remap::TokenKind::kNumber ||
                            (before[k].kind == remap::TokenKind::kWord &&
                             forward.language == remap::Language::kC && before[k].text[0] == 'B');
        if (!number) FUZZ_CHECK(before[k].text == after[k].text);
    }

    for (std::size_t k = 0; k < whole.notes.size(); ++k) {
        if (whole.notes[k].kind == remap::Note::Kind::kLeft) {
            FUZZ_CHECK(StandsAt(text, whole.notes[k], whole.literals[k]));
        }
    }

    if (!forward.everywhere) {
        const std::string plain = WithoutTables(forward.language, text);
        FUZZ_CHECK(Run(forward, plain, pieces).out == plain);
    }
    if (filtered) {
        remap::Settings none = forward;
        none.match = [](std::string_view) { return false; };
        FUZZ_CHECK(Run(none, text, pieces).out == text);
    }

    if (whole.counts.resized == 0) {
        const std::string back = Run(backward, out, pieces).out;
        if (forward.hex) {
            FUZZ_CHECK(UpperHex(back) == UpperHex(text));
        } else {
            FUZZ_CHECK(back == text);
        }
    }
    return 0;
}

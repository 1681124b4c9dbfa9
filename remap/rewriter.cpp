#include "remap/rewriter.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "codepage/text_bytes.h"
#include "remap/asm_lexer.h"
#include "remap/c_lexer.h"
#include "remap/lex_bytes.h"
#include "remap/literal.h"

namespace remap {

namespace {

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == y; });
}

// Where a number stands, as its language sees it.
enum class Place : std::uint8_t {
    kCode,        // outside the tables
    kItem,        // starts an item of a table: it is one if the item ends right after it
    kExpression,  // in a table, but inside an item
    kIgnored,     // in a table, but no part of its data: the index of a designator
};

// What a token means for the tables.
struct Role {
    bool number = false;
    Place place = Place::kCode;
    Radix radix = Radix::kHex;
    bool significant = false;  // decides whether a number waiting before it is an item
    bool endsItem = false;     // ... and that it is
    bool tableStarts = false;  // at this token
    bool tableEnds = false;    // after it
};

// Arduino's binary constants, B0 to B11111111, are names.
bool IsArduinoBinary(std::string_view word) {
    return word.size() >= 2 && word.size() <= 9 && word[0] == 'B' &&
           word.find_first_not_of("01", 1) == std::string_view::npos;
}

// The tables of C: the initialiser lists that follow "=", and every list nested in one.
class CScope {
public:
    static constexpr bool kEndsItemAtEnd = false;

    Role Classify(const Token& token) {
        Role role;
        const bool number = token.kind == TokenKind::kNumber ||
                            (token.kind == TokenKind::kWord && IsArduinoBinary(token.text));
        // Preprocessor lines are no part of the tables; a list runs on across them.
        if (token.directive) {
            role.number = number;
            return role;
        }
        switch (token.kind) {
            case TokenKind::kBlank:
            case TokenKind::kLineEnd:
            case TokenKind::kComment:
                return role;
            default:
                break;
        }
        role.significant = true;
        if (number) {
            role.number = true;
            role.place = PlaceOfValue();
            m_previous = Previous::kOther;
            return role;
        }
        if (token.kind != TokenKind::kPunct) {
            m_previous = Previous::kOther;
            return role;
        }
        Previous next = Previous::kOther;
        switch (token.text[0]) {
            case '{':
                if (m_depth > 0) {
                    Open();
                    next = Previous::kStart;
                } else if (m_previous == Previous::kEquals) {
                    role.tableStarts = true;
                    m_depth = 1;
                    m_levels.clear();
                    m_nested = {};
                    next = Previous::kStart;
                }
                break;
            case '}':
                if (m_depth > 0) {
                    role.endsItem = m_nested.parens == 0 && m_nested.brackets == 0;
                    Close();
                    role.tableEnds = m_depth == 0;
                }
                break;
            case ',':
                role.endsItem = m_nested.parens == 0 && m_nested.brackets == 0;
                if (role.endsItem) next = Previous::kStart;
                break;
            case '=':
                next = Previous::kEquals;
                break;
            case '(':
                ++m_nested.parens;
                break;
            case ')':
                if (m_nested.parens > 0) --m_nested.parens;
                break;
            case '[':
                ++m_nested.brackets;
                break;
            case ']':
                if (m_nested.brackets > 0) --m_nested.brackets;
                break;
            default:
                break;
        }
        m_previous = next;
        return role;
    }

private:
    enum class Previous : std::uint8_t { kOther, kStart, kEquals };
    struct Nesting {
        std::uint32_t parens = 0;
        std::uint32_t brackets = 0;
    };
    // Deeper lists than this share the nesting of the deepest one.
    static constexpr std::size_t kMaxLevels = 256;

    Place PlaceOfValue() const {
        if (m_depth == 0) return Place::kCode;
        if (m_nested.brackets > 0) return Place::kIgnored;
        if (m_nested.parens > 0) return Place::kExpression;
        // After "=" only as a designator's: ".a = 0x3F", "[2] = 0x5B".
        return m_previous == Previous::kStart || m_previous == Previous::kEquals
                   ? Place::kItem
                   : Place::kExpression;
    }

    void Open() {
        ++m_depth;
        if (m_levels.size() < kMaxLevels) {
            m_levels.push_back(m_nested);
            m_nested = {};
        }
    }

    void Close() {
        if (m_depth <= m_levels.size() && !m_levels.empty()) {
            m_nested = m_levels.back();
            m_levels.pop_back();
        }
        --m_depth;
    }

    Previous m_previous = Previous::kOther;
    std::size_t m_depth = 0;  // of the lists open, 0 outside the tables
    Nesting m_nested;         // inside the innermost list
    std::vector<Nesting> m_levels;
};

// The tables of PIC assembler: the operands of retlw, dt, db, data and de. A run of such lines
// is one table; blank and comment lines do not end it. The radix of bare numbers follows the
// radix and list directives.
class AsmScope {
public:
    static constexpr bool kEndsItemAtEnd = true;

    Role Classify(const Token& token) {
        Role role;
        role.radix = m_radix;
        switch (token.kind) {
            case TokenKind::kBlank:
                return role;
            case TokenKind::kLineEnd:
                role.significant = true;
                role.endsItem = m_statement == Statement::kTable;
                role.tableEnds = m_inTable && m_lineHasCode && !m_lineIsTable;
                if (role.tableEnds) m_inTable = false;
                m_statement = Statement::kStart;
                m_lineHasCode = false;
                m_lineIsTable = false;
                return role;
            case TokenKind::kComment:
                role.significant = true;
                role.endsItem = m_statement == Statement::kTable;
                m_statement = Statement::kOther;
                return role;
            default:
                break;
        }
        role.significant = true;
        m_lineHasCode = true;
        switch (token.kind) {
            case TokenKind::kNumber:
                role.number = true;
                if (m_statement == Statement::kTable) {
                    role.place = m_itemStart ? Place::kItem : Place::kExpression;
                    m_itemStart = false;
                } else if (m_statement != Statement::kList && m_statement != Statement::kListR &&
                           m_statement != Statement::kListEquals) {
                    m_statement = Statement::kOther;
                }
                return role;
            case TokenKind::kWord:
                Word(token.text, role);
                return role;
            case TokenKind::kPunct:
                role.endsItem = m_statement == Statement::kTable && token.text[0] == ',';
                Punct(token.text[0]);
                return role;
            default:
                m_itemStart = false;
                if (m_statement != Statement::kTable) m_statement = Statement::kOther;
                return role;
        }
    }

private:
    enum class Statement : std::uint8_t {
        kStart,       // nothing yet on this line
        kMaybeLabel,  // a word that is a label or a mnemonic
        kAfterLabel,  // "label:"
        kTable,       // the operands of a table directive
        kRadix,
        kList,
        kListR,       // list ... r
        kListEquals,  // list ... r =
        kOther,
    };

    static bool IsTableDirective(std::string_view word) {
        return EqualsNoCase(word, "retlw") || EqualsNoCase(word, "dt") ||
               EqualsNoCase(word, "db") || EqualsNoCase(word, "data") || EqualsNoCase(word, "de");
    }

    // gpasm takes the long names too.
    void SetRadix(std::string_view word) {
        if (EqualsNoCase(word, "hex") || EqualsNoCase(word, "hexadecimal")) m_radix = Radix::kHex;
        if (EqualsNoCase(word, "dec") || EqualsNoCase(word, "decimal")) m_radix = Radix::kDecimal;
        if (EqualsNoCase(word, "oct") || EqualsNoCase(word, "octal")) m_radix = Radix::kOctal;
    }

    void Word(std::string_view word, Role& role) {
        switch (m_statement) {
            case Statement::kStart:
            case Statement::kMaybeLabel:
            case Statement::kAfterLabel:
                if (IsTableDirective(word)) {
                    m_statement = Statement::kTable;
                    m_itemStart = true;
                    m_lineIsTable = true;
                    role.tableStarts = !m_inTable;
                    m_inTable = true;
                } else if (EqualsNoCase(word, "radix")) {
                    m_statement = Statement::kRadix;
                } else if (EqualsNoCase(word, "list")) {
                    m_statement = Statement::kList;
                } else {
                    m_statement = m_statement == Statement::kStart ? Statement::kMaybeLabel
                                                                   : Statement::kOther;
                }
                return;
            case Statement::kTable:
                m_itemStart = false;
                return;
            case Statement::kRadix:
                SetRadix(word);
                m_statement = Statement::kOther;
                return;
            case Statement::kList:
                if (EqualsNoCase(word, "r")) m_statement = Statement::kListR;
                return;
            case Statement::kListR:
                m_statement = Statement::kList;
                return;
            case Statement::kListEquals:
                SetRadix(word);
                m_statement = Statement::kList;
                return;
            case Statement::kOther:
                return;
        }
    }

    void Punct(char c) {
        switch (m_statement) {
            case Statement::kMaybeLabel:
                m_statement = c == ':' ? Statement::kAfterLabel : Statement::kOther;
                return;
            case Statement::kTable:
                m_itemStart = c == ',';
                return;
            case Statement::kListR:
                m_statement = c == '=' ? Statement::kListEquals : Statement::kList;
                return;
            case Statement::kList:
            case Statement::kListEquals:
                if (c != ',' && c != '=') m_statement = Statement::kList;
                return;
            case Statement::kOther:
                return;
            default:
                m_statement = Statement::kOther;
                return;
        }
    }

    Statement m_statement = Statement::kStart;
    Radix m_radix = Radix::kHex;  // MPASM's default
    bool m_itemStart = false;     // the last token was the directive or a ","
    bool m_lineHasCode = false;
    bool m_lineIsTable = false;
    bool m_inTable = false;
};

std::size_t DecimalDigits(unsigned value) {
    return value >= 100 ? 3 : value >= 10 ? 2 : 1;
}

// A byte order mark starts the input, and no token.
using codepage::kUtf8ByteOrderMark;

}  // namespace

std::optional<Language> LanguageOfPath(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return std::nullopt;
    const std::string_view ext = name.substr(dot + 1);
    for (const char* c : {"c", "h", "cpp", "cc", "cxx", "hpp", "hh", "hxx", "ino", "pde"}) {
        if (EqualsNoCase(ext, c)) return Language::kC;
    }
    for (const char* a : {"asm", "inc"}) {
        if (EqualsNoCase(ext, a)) return Language::kAsm;
    }
    return std::nullopt;
}

std::string_view ReasonText(Reason reason) {
    switch (reason) {
        case Reason::kWide:
            return "wider than a byte";
        case Reason::kSeparator:
            return "a digit separator";
        case Reason::kHexNotChosen:
            return "hexadecimal (--hex rewrites it)";
        case Reason::kDecimalNotChosen:
            return "decimal (--dec rewrites it)";
        case Reason::kOctal:
            return "octal";
        case Reason::kExpression:
            return "part of an expression";
        case Reason::kTooFar:
            return "too far from the next item";
    }
    return "";
}

// What both languages share: the held output, the item and letter case waiting for a
// decision, the table's tally, the counts and the place in the input.
class Rewriter::Engine {
public:
    Engine(const Settings& settings, std::function<void(const Note&)> notes)
        : m_settings(settings), m_notes(std::move(notes)) {}
    virtual ~Engine() = default;

    virtual void Feed(std::string_view data, std::string& out) = 0;
    virtual void Finish(std::string& out) = 0;

    const Counts& counts() const { return m_counts; }

protected:
    // A number of a table whose item may end right after it; its text is at `offset` of the
    // held output.
    struct Waiting {
        bool active = false;
        std::size_t offset = 0;
        std::size_t size = 0;
        Literal literal;  // only the sizes of its parts still hold: their bytes have moved
        std::uint64_t line = 0;
        std::uint64_t column = 0;
    };

    // The literals of one table, or of all the code outside the tables, for their letter
    // case: a literal without letters waits for the first one after it with letters when
    // none came before.
    struct CaseGroup {
        LetterCase known = LetterCase::kNone;
        std::vector<std::pair<std::size_t, std::size_t>> waiting;  // offset and size

        void Clear() {
            known = LetterCase::kNone;
            waiting.clear();
        }
    };

    struct Table {
        bool open = false;
        std::uint64_t line = 0;
        std::uint64_t column = 0;
        std::uint64_t rewritten = 0;
        std::uint64_t left = 0;
    };

    void Process(const Token& token, const Role& role) {
        if (role.tableStarts) BeginTable();
        if (m_waiting.active && role.significant) Decide(role.endsItem);
        if (role.number) {
            Number(token.text, role);
        } else {
            Pass(token.text);
        }
        if (token.kind == TokenKind::kLineEnd) {
            ++m_line;
            m_column = 1;
            m_lineStart = true;
        } else {
            m_column += token.text.size();
        }
        if (role.tableEnds) EndTable();
        if (Waits() && m_held.size() + m_pass.size() - HeldFrom() > kMaxHeld) GiveUpWaiting();
    }

    // Bytes that stay as they are: tokens in a row are copied in one go.
    void Pass(std::string_view text) {
        if (!m_pass.empty() && m_pass.data() + m_pass.size() == text.data()) {
            m_pass = std::string_view(m_pass.data(), m_pass.size() + text.size());
            return;
        }
        Settle();
        m_pass = text;
    }

    // Before anything else is written, and before the input under the passed bytes goes.
    void Settle() {
        m_held.append(m_pass);
        m_pass = {};
    }

    // The byte order mark at the start, or false while the bytes at hand cannot tell.
    bool Start(const char*& p, const char* end, bool final) {
        const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(end - p), 3);
        if (std::string_view(p, n) == kUtf8ByteOrderMark.substr(0, n)) {
            if (n < 3 && !final) return false;
            if (n == 3) {
                Pass(std::string_view(p, 3));
                p += 3;
            }
        }
        m_started = true;
        return true;
    }

    void End() {
        if (m_waiting.active) Decide(m_endsItemAtEnd);
        if (m_table.open) EndTable();
        // Letters that found no case keep the upper case they were written in.
        m_outside.Clear();
    }

    // Hands on everything before the first byte still waiting for a decision.
    void Flush(std::string& out) {
        Settle();
        const std::size_t from = HeldFrom();
        if (from == m_held.size() && out.empty()) {
            out.swap(m_held);
            m_held.clear();
            return;
        }
        out.append(m_held, 0, from);
        m_held.erase(0, from);
        if (m_waiting.active) m_waiting.offset -= from;
        for (CaseGroup* group : {&m_outside, &m_inTable}) {
            for (auto& [offset, size] : group->waiting) offset -= from;
        }
    }

    // Whether the line filter lets the current line be rewritten.
    bool m_lineMatches = true;
    bool m_lineStart = true;
    bool m_started = false;
    bool m_endsItemAtEnd = false;
    std::uint64_t m_line = 1;
    std::uint64_t m_column = 1;
    const Settings m_settings;

    void Tell(const Note& note) {
        if (m_notes) m_notes(note);
    }

private:
    bool Waits() const {
        return m_waiting.active || !m_outside.waiting.empty() || !m_inTable.waiting.empty();
    }

    std::size_t HeldFrom() const {
        std::size_t from = m_held.size();
        if (m_waiting.active) from = std::min(from, m_waiting.offset);
        for (const CaseGroup* group : {&m_outside, &m_inTable}) {
            if (!group->waiting.empty()) from = std::min(from, group->waiting.front().first);
        }
        return from;
    }

    // Past kMaxHeld, an item is no longer waited for, and letters without a case keep the
    // upper case they were written in.
    void GiveUpWaiting() {
        if (m_waiting.active) {
            const std::string text = m_held.substr(m_waiting.offset, m_waiting.size);
            Left(text, Reason::kTooFar, m_waiting.line, m_waiting.column);
            m_waiting.active = false;
        }
        for (CaseGroup* group : {&m_outside, &m_inTable}) {
            if (!group->waiting.empty()) {
                group->waiting.clear();
                group->known = LetterCase::kUpper;
            }
        }
    }

    std::optional<Literal> Read(std::string_view text, Radix radix) const {
        return m_settings.language == Language::kC ? ReadCLiteral(text)
                                                   : ReadAsmLiteral(text, radix);
    }

    // The reasons in this order, so that "--hex rewrites it" is only said where it would.
    std::optional<Reason> Unfit(const Literal& literal) const {
        if (literal.separator) return Reason::kSeparator;
        if (literal.base == Base::kOctal) return Reason::kOctal;
        if (literal.Wide()) return Reason::kWide;
        if (literal.base == Base::kHex && !m_settings.hex) return Reason::kHexNotChosen;
        if (literal.base == Base::kDecimal && !m_settings.dec) return Reason::kDecimalNotChosen;
        return std::nullopt;
    }

    void Number(std::string_view text, const Role& role) {
        const std::optional<Literal> literal = Read(text, role.radix);
        const bool inTable = role.place != Place::kCode && m_table.open;
        CaseGroup& group = inTable ? m_inTable : m_outside;
        if (literal && literal->base == Base::kHex && literal->letters != LetterCase::kNone &&
            !literal->separator) {
            Learn(group, literal->letters);
        }
        const bool inScope = m_settings.everywhere
                                 ? true
                                 : role.place == Place::kItem || role.place == Place::kExpression;
        if (!literal || !inScope || !m_lineMatches) {
            Pass(text);
            return;
        }
        if (!m_settings.everywhere && role.place == Place::kExpression) {
            Left(text, Reason::kExpression, m_line, m_column);
            Pass(text);
            return;
        }
        Settle();
        const std::size_t offset = m_held.size();
        m_held.append(text);
        if (!m_settings.everywhere && role.place == Place::kItem) {
            m_waiting = {true, offset, text.size(), *literal, m_line, m_column};
            return;
        }
        if (const std::optional<Reason> reason = Unfit(*literal)) {
            if (inTable && role.place != Place::kIgnored) Left(text, *reason, m_line, m_column);
            return;
        }
        Rewrite(*literal, offset, group, m_line, inTable);
    }

    // The number waiting is an item, and is rewritten, or part of an expression.
    void Decide(bool item) {
        m_waiting.active = false;
        // Into the held output, which stays as it is until the literal is replaced.
        const std::string_view text =
            std::string_view(m_held).substr(m_waiting.offset, m_waiting.size);
        if (!item) {
            Left(text, Reason::kExpression, m_waiting.line, m_waiting.column);
            return;
        }
        const Literal literal = m_waiting.literal.Moved(text);
        if (const std::optional<Reason> reason = Unfit(literal)) {
            Left(text, *reason, m_waiting.line, m_waiting.column);
            return;
        }
        Rewrite(literal, m_waiting.offset, m_inTable, m_waiting.line, true);
    }

    void Rewrite(const Literal& literal, std::size_t offset, CaseGroup& group, std::uint64_t line,
                 bool inTable) {
        const std::uint8_t value = m_settings.map.table[literal.value];
        const bool caseWaits = literal.base == Base::kHex && literal.letters == LetterCase::kNone &&
                               group.known == LetterCase::kNone;
        std::string& digits = m_text;
        std::size_t counted = 0;
        FormatDigits(literal, value, m_settings.map.width,
                     group.known == LetterCase::kNone ? LetterCase::kUpper : group.known, digits,
                     counted);
        // 07 written as 0E0 still has two digits, while 0x6 written as 0x60 has one more and
        // 07 written as 0B one fewer. A decimal literal's count only matters where it was
        // padded with zeros, and is lost when the new value fills it. Worked out before the
        // held output changes under `literal`.
        const bool padded = literal.digits.size() > 1 && literal.digits[0] == '0';
        const bool resized = literal.base == Base::kDecimal
                                 ? padded && counted == DecimalDigits(value)
                                 : counted != literal.CountedDigits().size();
        // Only the digits change; the prefix, quotes and suffix stay where they are.
        const std::size_t at = offset + literal.head.size();
        const std::size_t old = literal.digits.size();
        if (std::string_view(m_held).substr(at, old) != digits) {
            ++m_counts.literals;
            if (line != m_lastChangedLine) {
                ++m_counts.lines;
                m_lastChangedLine = line;
            }
            if (digits.size() == old) {
                std::memcpy(m_held.data() + at, digits.data(), old);
            } else {
                m_held.replace(at, old, digits);
            }
        }
        if (resized) ++m_counts.resized;
        if (inTable) ++m_table.rewritten;
        if (caseWaits && digits.find_first_of("ABCDEF") != std::string::npos) {
            group.waiting.emplace_back(at, digits.size());
        }
    }

    void Learn(CaseGroup& group, LetterCase letters) {
        group.known = letters;
        if (letters == LetterCase::kLower) {
            for (const auto& [offset, size] : group.waiting) {
                for (std::size_t k = offset; k < offset + size; ++k) {
                    const char c = m_held[k];
                    if (c >= 'A' && c <= 'F') m_held[k] = static_cast<char>(c - 'A' + 'a');
                }
            }
        }
        group.waiting.clear();
    }

    void Left(std::string_view text, Reason reason, std::uint64_t line, std::uint64_t column) {
        ++m_table.left;
        Note note;
        note.kind = Note::Kind::kLeft;
        note.line = line;
        note.column = column;
        note.literal = text;
        note.reason = reason;
        Tell(note);
    }

    void BeginTable() {
        m_table = {true, m_line, m_column, 0, 0};
        m_inTable.Clear();
    }

    void EndTable() {
        if (m_waiting.active) Decide(m_endsItemAtEnd);
        if (m_table.rewritten > 0 && m_table.left > 0) {
            Note note;
            note.kind = Note::Kind::kPartlyConverted;
            note.line = m_table.line;
            note.column = m_table.column;
            note.rewritten = m_table.rewritten;
            note.left = m_table.left;
            Tell(note);
        }
        m_table = {};
        // Without a letter in the table, its letters stay upper case.
        m_inTable.Clear();
    }

    std::function<void(const Note&)> m_notes;
    Counts m_counts;
    std::uint64_t m_lastChangedLine = 0;
    std::string m_held;       // the output not handed on yet
    std::string m_text;       // a literal's new digits
    std::string_view m_pass;  // input bytes to go after it as they are
    Waiting m_waiting;
    CaseGroup m_outside;
    CaseGroup m_inTable;
    Table m_table;
};

namespace {

template <typename Lexer, typename Scope>
class LanguageEngine final : public Rewriter::Engine {
public:
    LanguageEngine(const Settings& settings, std::function<void(const Note&)> notes)
        : Engine(settings, std::move(notes)) {
        m_endsItemAtEnd = Scope::kEndsItemAtEnd;
    }

    void Feed(std::string_view data, std::string& out) override {
        m_input.append(data);
        Run(false);
        Flush(out);
    }

    void Finish(std::string& out) override {
        Run(true);
        End();
        Flush(out);
    }

private:
    void Run(bool final) {
        const char* const begin = m_input.data();
        const char* const end = begin + m_input.size();
        const char* p = begin;
        if (!m_started && !Start(p, end, final)) return;
        Token token;
        for (;;) {
            const char* limit = end;
            bool limitFinal = final;
            if (m_settings.match) {
                if (m_lineStart && !OpenLine(p, end, final)) break;
                // A whole line is at hand: its end ends every token.
                if (!m_longLine) {
                    limit = begin + m_lineEnd;
                    limitFinal = true;
                }
            }
            if (!m_lexer.Next(p, limit, limitFinal, token)) break;
            m_lineStart = false;
            // Blanks mean nothing to either language's tables.
            if (token.kind == TokenKind::kBlank) {
                Pass(token.text);
                m_column += token.text.size();
                continue;
            }
            Process(token, m_scope.Classify(token));
        }
        Settle();
        m_input.erase(0, static_cast<std::size_t>(p - begin));
        m_lineEnd -= std::min<std::size_t>(m_lineEnd, static_cast<std::size_t>(p - begin));
    }

    // At the start of a line with a line filter: asks it about the whole line, or returns
    // false while the line's end is not at hand.
    bool OpenLine(const char* p, const char* end, bool final) {
        if (p == end) return false;
        const char* const lineEnd = lex::FindLineEnd(p, end);
        std::size_t n = 0;
        if (lineEnd < end) {
            n = lex::LineEndSize(lineEnd, end, final);
            if (n == 0) return false;
        } else if (!final && static_cast<std::size_t>(end - p) <= kMaxHeld) {
            return false;
        }
        m_longLine = static_cast<std::size_t>(lineEnd - p) > kMaxHeld;
        if (m_longLine) {
            m_lineMatches = false;
            Note note;
            note.kind = Note::Kind::kLineTooLong;
            note.line = m_line;
            note.column = m_column;
            Tell(note);
        } else {
            m_lineMatches =
                m_settings.match(std::string_view(p, static_cast<std::size_t>(lineEnd - p)));
            m_lineEnd = static_cast<std::size_t>(lineEnd + n - m_input.data());
        }
        return true;
    }

    Lexer m_lexer;
    Scope m_scope;
    std::string m_input;        // the bytes not read yet
    std::size_t m_lineEnd = 0;  // with a line filter: the end of the line at hand
    bool m_longLine = false;
};

}  // namespace

Rewriter::Rewriter(const Settings& settings, std::function<void(const Note&)> notes) {
    if (settings.language == Language::kC) {
        m_engine = std::make_unique<LanguageEngine<CLexer, CScope>>(settings, std::move(notes));
    } else {
        m_engine = std::make_unique<LanguageEngine<AsmLexer, AsmScope>>(settings, std::move(notes));
    }
}

Rewriter::~Rewriter() = default;

void Rewriter::Feed(std::string_view data, std::string& out) {
    m_engine->Feed(data, out);
}

void Rewriter::Finish(std::string& out) {
    m_engine->Finish(out);
}

const Counts& Rewriter::counts() const {
    return m_engine->counts();
}

}  // namespace remap

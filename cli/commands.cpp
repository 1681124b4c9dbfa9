#include "cli/commands.h"

#include <stdexcept>

#include "cli/digit_art.h"
#include "segments/memory_list.h"
#include "segments/pattern_list.h"
#include "segments/segments.h"

namespace cli {

namespace {

// The head of the input as the core's line view, so that the order lines at the top are
// taken off by the same adoption as in the window. Only the first line is ever looked at: it
// is read on demand and deleting it brings up the next.
class StreamHead final : public segments::PatternList {
public:
    StreamHead(LineReader& input, Encoding encoding, std::string_view name)
        : m_input(input), m_encoding(encoding), m_name(name) {}

    int Count() const override { return Load() ? 1 : 0; }
    std::string Line(int i) const override { return i == 0 && Load() ? m_head : std::string(); }
    // Lines from the top only, each dropped as it comes.
    void DeleteLines(int first, int count) override {
        if (first != 0) return;
        for (int k = 0; k < count && Load(); ++k) m_loaded = false;
    }
    void ReplaceLine(int, std::string_view) override { Unsupported(); }
    int CaretLine() const override { return 0; }

    // The first line that was not taken off, decoded, with its number; false at the end of
    // the input.
    bool Head(std::string& line, std::size_t& number) {
        if (!Load()) return false;
        line = m_head;
        number = m_number;
        return true;
    }

private:
    [[noreturn]] static void Unsupported() {
        throw std::logic_error("the head of a stream is read and deleted only");
    }

    bool Load() const {
        if (m_loaded) return true;
        if (m_done) return false;
        std::string_view raw;
        if (!m_input.Next(raw)) {
            m_done = true;
            return false;
        }
        m_number = m_input.LineNumber();
        if (auto error = DecodeText(raw, m_encoding, m_head)) {
            Refuse(Place::Line(m_name, m_number), error->column, error->reason);
        }
        m_loaded = true;
        return true;
    }

    LineReader& m_input;
    Encoding m_encoding;
    std::string_view m_name;
    mutable std::string m_head;
    mutable std::size_t m_number = 0;
    mutable bool m_loaded = false;
    mutable bool m_done = false;
};

// The segment letters at the written positions of the new order (the first `width`) that the
// current order lacks: each such position has no flag to copy and shows "?" in every line
// that reaches it, which looks like a pattern character gone wrong rather than a mistyped
// order, so the order is named once, before any line.
void WarnMissingSegments(std::string_view order, std::string_view newOrder, std::size_t width,
                         const Warn& warn) {
    std::string missing;
    for (const char c : newOrder.substr(0, width)) {
        const bool letter = c >= 'a' && c <= 'z';
        if (letter && order.find(c) == std::string_view::npos &&
            missing.find(c) == std::string::npos) {
            missing += c;
        }
    }
    if (missing.empty()) return;
    std::string names;
    for (std::size_t k = 0; k < missing.size(); ++k) {
        if (k > 0) names += k + 1 == missing.size() ? " and " : ", ";
        names += missing[k];
    }
    const auto quoted = [](std::string_view cp1251) {
        std::string utf8;
        AppendCp1251AsUtf8(cp1251, utf8);
        return "\"" + Printable(utf8) + "\"";
    };
    const bool one = missing.size() == 1;
    warn({}, "--to " + quoted(newOrder) + ": " + (one ? "segment " : "segments ") + names +
                 (one ? " is" : " are") + " not in the current order " + quoted(order) + "; " +
                 (one ? "its flag is" : "their flags are") + " written as \"?\"");
}

// Writes a line and its LF in the output's code page.
void PutLine(std::string_view cp1251, Encoding encoding, LineWriter& output) {
    if (encoding == Encoding::kCp1251) {
        output.Write(cp1251);
        return;
    }
    // At most three bytes a character, and PutCp1251AsUtf8 may write one past the last. A
    // result is never wider than the new order, which came from the command line, so it is
    // written in pieces only when that order is huge.
    if (cp1251.size() < LineWriter::kChunk / 4) {
        char* const begin = output.Reserve(3 * cp1251.size() + 2);
        char* const end = PutCp1251AsUtf8(cp1251, begin);
        *end = '\n';
        output.Commit(static_cast<std::size_t>(end + 1 - begin));
        return;
    }
    while (!cp1251.empty()) {
        const std::size_t part = std::min(cp1251.size(), LineWriter::kChunk / 4);
        char* const begin = output.Reserve(LineWriter::kChunk);
        char* const end = PutCp1251AsUtf8(cp1251.substr(0, part), begin);
        output.Commit(static_cast<std::size_t>(end - begin));
        cp1251.remove_prefix(part);
    }
    output.Append('\n');
}

}  // namespace

void RunReorder(const ReorderOptions& options, LineReader& input, LineWriter& output,
                const Warn& warn) {
    std::string order;
    std::string head;  // the first line after the order lines, read while looking for them
    std::size_t number = 0;
    bool pending = false;  // `head` is line `number` and still to be written
    if (options.startOrder) {
        order = *options.startOrder;
    } else {
        StreamHead top(input, options.inputEncoding, options.inputName);
        segments::MemoryTextField current;
        const bool adopted = segments::AdoptOrderLine(top, current);
        pending = top.Head(head, number);
        if (!adopted) {
            if (!pending) return;
            Refuse(Place::Line(options.inputName, number), 1,
                   "no current order: the input does not start with an order line and --from "
                   "is not given");
        }
        order = current.Text();
    }

    const segments::ReorderPlan plan(order, options.newOrder);
    const std::size_t width = plan.Width();
    if (warn) WarnMissingSegments(order, options.newOrder, width, warn);
    // Only real flags flip; anything else at a letter position (the "?" of a letter the
    // current order lacks, a stray character) is left for the reader to see.
    std::vector<std::size_t> letters;
    for (std::size_t j = 0; j < width; ++j) {
        const auto c = static_cast<unsigned char>(options.newOrder[j]);
        if (c >= 'a' && c <= 'z') letters.push_back(j);
    }
    std::string result(width, '\0');
    Decoder decoder(options.inputEncoding);
    bool warned = false;
    std::string_view raw;
    std::string_view text;
    for (;;) {
        if (pending) {
            text = head;
            pending = false;
        } else {
            if (!input.Next(raw)) break;
            number = input.LineNumber();
            if (auto error = decoder.Decode(raw, text)) {
                Refuse(Place::Line(options.inputName, number), error->column, error->reason);
            }
        }
        const std::size_t n = plan.ApplyInto(text, result.data());
        if (text.size() > width && !warned) {
            warned = true;
            if (warn) {
                warn(Place::Line(options.inputName, number).At(width + 1),
                     "the line is longer than the orders (" + std::to_string(width) +
                         " characters): the rest is dropped, here and in any later line "
                         "(dispcode-cli remap rewrites the segment bits and keeps the rest of a "
                         "line)");
            }
        }
        if (options.invert) {
            for (const std::size_t j : letters) {
                if (j >= n) break;
                if (result[j] == '0') {
                    result[j] = '1';
                } else if (result[j] == '1') {
                    result[j] = '0';
                }
            }
        }
        PutLine(std::string_view(result.data(), n), options.encoding, output);
    }
}

void RunShow(const std::string& order, const std::string& line, bool terminal, LineWriter& output) {
    output.WriteRaw(DrawDigit(segments::ShowPatternOnSegments(order, line), terminal));
}

}  // namespace cli

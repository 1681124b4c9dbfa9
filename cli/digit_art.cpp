/*
 * Draws a seven-segment digit and its point as seven rows of text, then a line naming the lit
 * letters. DrawDigit lays the rows out from top to bottom, while Painter picks the look of each
 * segment and gathers the text until Take moves it out.
 */
#include "cli/digit_art.h"

#include <string_view>

namespace cli {

namespace {

class Painter {
public:
    Painter(segments::LitSet lit, bool terminal) : m_lit(lit), m_terminal(terminal) {}

    void Bar(segments::SegmentLetter letter) { Put(letter, "━━━━", "····"); }
    void Post(segments::SegmentLetter letter) { Put(letter, "┃", "·"); }
    void Point() { Put('p', "●", "·"); }
    void Text(std::string_view text) { m_out += text; }
    std::string Take() { return std::move(m_out); }

private:
    // `lit` and `dark` must fill the same number of columns, or a dark segment would shift what
    // follows it in the row.
    void Put(segments::SegmentLetter letter, std::string_view lit, std::string_view dark) {
        if (m_lit.contains(letter)) {
            m_out += lit;
        } else if (m_terminal) {
            // Dims the lit glyph; code 22 then restores normal intensity without resetting
            // colours.
            m_out += "\x1b[2m";
            m_out += lit;
            m_out += "\x1b[22m";
        } else {
            m_out += dark;
        }
    }

    segments::LitSet m_lit;
    bool m_terminal;
    std::string m_out;
};

}  // namespace

std::string DrawDigit(segments::LitSet lit, bool terminal) {
    Painter p(lit, terminal);
    const auto posts = [&p](segments::SegmentLetter left, segments::SegmentLetter right) {
        for (int row = 0; row < 2; ++row) {
            p.Post(left);
            // As wide as a bar, which starts one column in, so the posts stand just outside its
            // ends.
            p.Text("    ");
            p.Post(right);
            p.Text("\n");
        }
    };
    p.Text(" ");
    p.Bar('a');
    p.Text("\n");
    posts('f', 'b');
    p.Text(" ");
    p.Bar('g');
    p.Text("\n");
    posts('e', 'c');
    p.Text(" ");
    p.Bar('d');
    p.Text("  ");
    p.Point();
    p.Text("\nlit:");
    for (const char letter : segments::kDisplayLetters) {
        if (lit.contains(letter)) {
            p.Text(" ");
            p.Text(std::string_view(&letter, 1));
        }
    }
    if (lit.empty()) p.Text(" none");
    p.Text("\n");
    return p.Take();
}

}  // namespace cli

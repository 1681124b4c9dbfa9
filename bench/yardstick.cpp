// The yardstick for the window on X: what plain Qt costs for the same jobs. Stock widgets at
// dispcode's places, starting with the same texts, with the same font, font flags and wrapping,
// and the job of each control written the obvious way with Qt's own calls:
//   - Memo1 takes a paste as any QPlainTextEdit does;
//   - Button1 rewrites every line of Memo1 from the order in Edit1 into the order in Edit2 and
//     puts the result into Memo2 with setPlainText;
//   - moving the caret in Memo1 shows its line on the eight segment buttons;
//   - a segment button flips that segment's flag in the caret line.
//
//   yardstick [--qt-font-defaults]
//
// --qt-font-defaults leaves Qt's own font flags (OpenType shaping, kerning) on and names two
// families in a list, as a program that does not care about its font would.

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolButton>
#include <QWidget>
#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr char kLetters[] = "abcdefgp";

// The position in `order` of each segment letter, or -1.
std::array<int, 8> Positions(const QString& order) {
    std::array<int, 8> at{};
    for (int k = 0; k < 8; ++k) at[k] = static_cast<int>(order.indexOf(QChar(kLetters[k])));
    return at;
}

QString Reorder(const QString& line, const QString& from, const QString& to) {
    QString out = line.left(std::min(line.size(), to.size()));
    for (qsizetype j = 0; j < out.size(); ++j) {
        const QChar c = to[j];
        if (c < u'a' || c > u'z') continue;
        const qsizetype k = from.indexOf(c);
        out[j] = k >= 0 && k < line.size() ? line[k] : u'?';
    }
    return out;
}

// dispcode's font: the first installed of its families, 11 pixels, set letter by letter
// without OpenType shaping or kerning.
QFont SameFontAsDispcode() {
    const QStringList families{
        QStringLiteral("MS Sans Serif"),   QStringLiteral("Microsoft Sans Serif"),
        QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
        QStringLiteral("Arial"),           QStringLiteral("Nimbus Sans"),
        QStringLiteral("DejaVu Sans")};
    const QStringList installed = QFontDatabase::families();
    const auto found = std::ranges::find_if(families, [&installed](const QString& family) {
        return installed.contains(family, Qt::CaseInsensitive);
    });
    QFont font;
    font.setFamily(found != families.end() ? *found : families.back());
    font.setStyleHint(QFont::SansSerif);
    font.setStyleStrategy(QFont::PreferNoShaping);
    font.setKerning(false);
    font.setPixelSize(11);
    font.setWeight(QFont::Normal);
    return font;
}

QFont QtDefaultsFont() {
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    font.setPixelSize(11);
    return font;
}

class Yardstick final : public QWidget {
public:
    explicit Yardstick(const QFont& font) {
        setWindowTitle(QStringLiteral("Form1"));
        setFont(font);
        m_edit1 = new QLineEdit(QStringLiteral("Например, abcdefgp"), this);
        m_edit1->setGeometry(8, 48, 209, 21);
        m_edit2 = new QLineEdit(QStringLiteral("Например, pgfedcba"), this);
        m_edit2->setGeometry(224, 48, 201, 21);
        m_memo1 =
            new QPlainTextEdit(QStringLiteral("Например, 11100000\nНапример, 01100000"), this);
        m_memo1->setGeometry(8, 72, 209, 193);
        m_memo2 = new QPlainTextEdit(this);
        m_memo2->setGeometry(224, 72, 201, 193);
        for (QPlainTextEdit* memo : {m_memo1, m_memo2}) {
            memo->setWordWrapMode(QTextOption::WrapAnywhere);
            memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        }
        auto* button1 = new QPushButton(QStringLiteral(">Переставить>"), this);
        button1->setGeometry(8, 264, 417, 25);
        connect(button1, &QPushButton::clicked, this, &Yardstick::Reorder);

        const std::array<QRect, 8> places{{{464, 16, 33, 9},
                                           {496, 24, 9, 41},
                                           {496, 72, 9, 41},
                                           {464, 112, 33, 9},
                                           {456, 72, 9, 41},
                                           {456, 24, 9, 41},
                                           {464, 64, 33, 9},
                                           {504, 112, 9, 9}}};
        for (int k = 0; k < 8; ++k) {
            auto* segment = new QToolButton(this);
            segment->setGeometry(places[k]);
            segment->setFocusPolicy(Qt::NoFocus);
            segment->setAutoRaise(true);
            connect(segment, &QToolButton::clicked, this, [this, k] { Toggle(k); });
            m_segments[k] = segment;
        }
        connect(m_memo1, &QPlainTextEdit::cursorPositionChanged, this, &Yardstick::Show);
        resize(542, 427);
    }

private:
    void Reorder() {
        const QString from = m_edit1->text(), to = m_edit2->text();
        QStringList lines = m_memo1->toPlainText().split(u'\n');
        for (QString& line : lines) line = ::Reorder(line, from, to);
        m_memo2->setPlainText(lines.join(u'\n'));
    }

    void Show() {
        const QString line = m_memo1->textCursor().block().text();
        const std::array<int, 8> at = Positions(m_edit1->text());
        for (int k = 0; k < 8; ++k) {
            const bool lit = at[k] >= 0 && at[k] < line.size() && line[at[k]] == u'1';
            if (m_segments[k]->autoRaise() != lit) continue;
            m_segments[k]->setAutoRaise(!lit);
            QPalette palette;
            if (lit) palette.setColor(QPalette::Button, QColor(0xE8, 0x10, 0x10));
            m_segments[k]->setPalette(palette);
        }
    }

    void Toggle(int k) {
        QTextCursor cursor = m_memo1->textCursor();
        QString line = cursor.block().text();
        const int at = Positions(m_edit1->text())[k];
        if (at < 0 || at >= line.size() || (line[at] != u'0' && line[at] != u'1')) return;
        line[at] = line[at] == u'0' ? u'1' : u'0';
        cursor.movePosition(QTextCursor::StartOfBlock);
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        cursor.insertText(line);
        m_memo1->setTextCursor(cursor);
    }

    QLineEdit* m_edit1;
    QLineEdit* m_edit2;
    QPlainTextEdit* m_memo1;
    QPlainTextEdit* m_memo2;
    std::array<QToolButton*, 8> m_segments{};
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const bool qtDefaults = argc > 1 && std::strcmp(argv[1], "--qt-font-defaults") == 0;
    Yardstick window(qtDefaults ? QtDefaultsFont() : SameFontAsDispcode());
    window.show();
    return application.exec();
}

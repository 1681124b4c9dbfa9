#include "app/tform1.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QWindow>
#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <type_traits>

#include "app/application.h"
#include "app/controls.h"
#include "app/follow_up_edit.h"
#include "app/steady_caret.h"
#include "lcd/lcd.h"
#include "segments/pattern_list.h"

namespace {

enum class Kind { SingleLineEdit, Memo, PushButton, SegmentButton, Label, Frame };

enum Option : unsigned {
    kNone = 0,
    kCaptionFont = 1u << 0,  // bold, 16-pixel character height where it fits
    kTransparent = 1u << 1,  // a label that leaves the background alone
};

struct ControlDescription {
    const char* name;
    Kind kind;
    QRect rect;             // a label takes the size of its text; left and top stay
    const char* text = "";  // UTF-8
    unsigned options = kNone;
    // For a label: the x at which its caption must have ended, the outline of its frame or the
    // next control on its line. The font is made small enough for every caption to fit.
    int captionEnd = 0;
    int tabOrder = -1;
    int characterLimit = 0;
    segments::SegmentLetter letter = 0;
};

// All 27 controls, in the order the window declares them. The layout is in pixels of the client
// area at 96 dots per inch; Qt scales it on other screens.
//
// SrcLen has no place of its own worth keeping (one inside Memo2 would be covered by it); it
// stands to the right of Label2's text, where the user types the LCD line just below it, and
// Label2's caption leaves room there for "16" before Bevel1's outline.
constexpr int kSrcLenGap = 6;
// clang-format off
constexpr ControlDescription kControls[] = {
    {.name = "Edit1", .kind = Kind::SingleLineEdit, .rect = {8, 48, 209, 21}, .text = "Например, abcdefgp", .tabOrder = 0},
    {.name = "Memo1", .kind = Kind::Memo, .rect = {8, 72, 209, 193}, .text = "Например, 11100000\nНапример, 01100000", .tabOrder = 1},
    {.name = "Memo2", .kind = Kind::Memo, .rect = {224, 72, 201, 193}, .tabOrder = 2},
    {.name = "Edit2", .kind = Kind::SingleLineEdit, .rect = {224, 48, 201, 21}, .text = "Например, pgfedcba", .tabOrder = 3},
    {.name = "Button1", .kind = Kind::PushButton, .rect = {8, 264, 417, 25}, .text = ">Переставить>", .tabOrder = 4},
    {.name = "LCDSrc", .kind = Kind::SingleLineEdit, .rect = {184, 320, 345, 21}, .tabOrder = 5, .characterLimit = 16},
    {.name = "LCDDat", .kind = Kind::SingleLineEdit, .rect = {8, 368, 521, 21}, .tabOrder = 6},
    {.name = "SrcLen", .kind = Kind::Label, .rect = {0, 304, 3, 13}},
    {.name = "SegF", .kind = Kind::SegmentButton, .rect = {456, 24, 9, 41}, .letter = 'f'},
    {.name = "SegB", .kind = Kind::SegmentButton, .rect = {496, 24, 9, 41}, .letter = 'b'},
    {.name = "SegE", .kind = Kind::SegmentButton, .rect = {456, 72, 9, 41}, .letter = 'e'},
    {.name = "SegG", .kind = Kind::SegmentButton, .rect = {464, 64, 33, 9}, .letter = 'g'},
    {.name = "SegC", .kind = Kind::SegmentButton, .rect = {496, 72, 9, 41}, .letter = 'c'},
    {.name = "SegD", .kind = Kind::SegmentButton, .rect = {464, 112, 33, 9}, .letter = 'd'},
    {.name = "SegH", .kind = Kind::SegmentButton, .rect = {504, 112, 9, 9}, .letter = 'p'},
    {.name = "SegA", .kind = Kind::SegmentButton, .rect = {464, 16, 33, 9}, .letter = 'a'},
    {.name = "Bevel1", .kind = Kind::Frame, .rect = {0, 304, 529, 89}},
    {.name = "Label1", .kind = Kind::Label, .rect = {8, 312, 149, 20}, .text = "ЖКИ на HD 44770", .options = kCaptionFont, .captionEnd = 176},
    {.name = "Label2", .kind = Kind::Label, .rect = {184, 304, 172, 13}, .text = "Напиши здесь строку до 16 симв:", .options = kTransparent, .captionEnd = 500},
    {.name = "Label3", .kind = Kind::Label, .rect = {8, 344, 244, 13}, .text = "И щелкни здесь. Строка для PIC уже в Clipboard", .options = kTransparent, .captionEnd = 528},
    {.name = "Bevel2", .kind = Kind::Frame, .rect = {0, 304, 177, 33}},
    {.name = "Bevel3", .kind = Kind::Frame, .rect = {0, 0, 529, 297}},
    {.name = "Label4", .kind = Kind::Label, .rect = {5, 5, 125, 20}, .text = "7-сегментники", .options = kCaptionFont | kTransparent, .captionEnd = 136},
    {.name = "Label5", .kind = Kind::Label, .rect = {8, 32, 164, 13}, .text = "Порядок следования сегментов", .captionEnd = 224},
    {.name = "Label6", .kind = Kind::Label, .rect = {224, 32, 199, 13}, .text = "Новый порядок следования сегментов", .captionEnd = 440},
    {.name = "Bevel4", .kind = Kind::Frame, .rect = {440, 0, 89, 129}},
    {.name = "Bevel5", .kind = Kind::Frame, .rect = {0, 0, 137, 33}},
};
// clang-format on

QFont WindowFont() {
    // "MS Sans Serif" 8 pt: 11 pixels from the top of a capital to the bottom of a descender.
    // Where it is missing, a sans-serif with its widths at that pixel size keeps the texts
    // inside the places the layout gives them: Liberation Sans (Arial's widths), which the
    // package depends on, comes closest; with a wider one the sizes come down until the
    // captions fit (FittedFonts).
    //
    // Given the whole list, Qt would work out the fallback fonts of each family it tries, also
    // of those that are not installed, at a cost to start-up; so only the first installed one
    // is given.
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
    // The texts are Russian and Latin, set letter by letter as the bitmap font sets them: no
    // kerning, no ligatures. Without OpenType shaping Qt also lays out a line much faster,
    // which a very long memo and the start-up both feel.
    font.setStyleStrategy(QFont::PreferNoShaping);
    font.setKerning(false);
    font.setPixelSize(11);
    font.setWeight(QFont::Normal);
    return font;
}

// The largest pixel size, from `largest` down, at which every caption of kControls set in
// `font` (those of the caption font, or the others) ends before its captionEnd.
int FittingPixelSize(QFont font, int largest, bool captionFont) {
    // Below this a caption would be unreadable; better to run over a frame.
    constexpr int kSmallest = 8;
    for (int size = largest; size > kSmallest; --size) {
        font.setPixelSize(size);
        const QFontMetrics metrics(font);
        const bool fits = std::ranges::all_of(kControls, [&](const ControlDescription& d) {
            if (d.captionEnd == 0 || ((d.options & kCaptionFont) != 0) != captionFont) return true;
            return d.rect.left() + metrics.horizontalAdvance(QString::fromUtf8(d.text)) <=
                   d.captionEnd;
        });
        if (fits) return size;
    }
    return kSmallest;
}

struct WindowFonts {
    QFont window;
    // Bold, 16-pixel character height where it fits.
    QFont caption;
};

WindowFonts FittedFonts() {
    WindowFonts fonts{WindowFont(), {}};
    fonts.caption = fonts.window;
    fonts.caption.setBold(true);
    fonts.caption.setPixelSize(FittingPixelSize(fonts.caption, 16, true));
    fonts.window.setPixelSize(FittingPixelSize(fonts.window, 11, false));
    return fonts;
}

QWidget* MakeControl(QWidget* parent, const ControlDescription& d, const QFont& captionFont) {
    const QString text = QString::fromUtf8(d.text);
    switch (d.kind) {
        case Kind::SingleLineEdit: {
            auto* edit = new app::LineEdit(parent);
            if (d.characterLimit > 0) edit->setCharacterLimit(d.characterLimit);
            edit->setText(text);
            return edit;
        }
        case Kind::Memo: {
            auto* memo = new app::Memo(parent);
            memo->setPlainText(text);
            return memo;
        }
        case Kind::PushButton: {
            auto* button = new QPushButton(text, parent);
            // Enter presses it as Space does, not only inside a dialog.
            button->setAutoDefault(true);
            return button;
        }
        case Kind::SegmentButton:
            return new app::SegmentButton(parent);
        case Kind::Label: {
            auto* label = new app::AutoSizeLabel(parent, (d.options & kTransparent) != 0);
            if ((d.options & kCaptionFont) != 0) label->setFont(captionFont);
            label->setText(text);
            return label;
        }
        case Kind::Frame:
            return new app::Bevel(parent);
    }
    return nullptr;
}

// The widget class that MakeControl builds for a kind is a T.
template <typename T>
consteval bool Makes(Kind kind) {
    switch (kind) {
        case Kind::SingleLineEdit:
            return std::is_base_of_v<T, app::LineEdit>;
        case Kind::Memo:
            return std::is_base_of_v<T, app::Memo>;
        case Kind::PushButton:
            return std::is_base_of_v<T, QPushButton>;
        case Kind::SegmentButton:
            return std::is_base_of_v<T, app::SegmentButton>;
        case Kind::Label:
            return std::is_base_of_v<T, app::AutoSizeLabel>;
        case Kind::Frame:
            return std::is_base_of_v<T, app::Bevel>;
    }
    return false;
}

// A control of kControls named in the code, found while compiling: a name the table lacks, or
// a control of a kind that is no T, is an error of the build, not a null pointer at run time.
template <typename T>
class ControlName {
public:
    // Not explicit: each use names its control with a plain string.
    consteval ControlName(const char* name) : m_index(IndexOf(name)) {
        if (!Makes<T>(kControls[m_index].kind)) throw "this control is of another kind";
    }
    std::size_t Index() const { return m_index; }

private:
    static consteval std::size_t IndexOf(std::string_view name) {
        for (std::size_t i = 0; i < std::size(kControls); ++i) {
            if (name == kControls[i].name) return i;
        }
        throw "kControls has no control of this name";
    }

    std::size_t m_index;
};

// The controls as BuildControls made them, in the order of kControls.
using BuiltControls = std::array<QWidget*, std::size(kControls)>;

template <typename T>
T* Control(const BuiltControls& built, std::type_identity_t<ControlName<T>> name) {
    return static_cast<T*>(built[name.Index()]);
}

}  // namespace

TForm1::TForm1(app::ClipboardWriter* clipboard, QWidget* parent)
    : QWidget(parent, Qt::Window), m_clipboard(clipboard) {
    if (m_clipboard == nullptr) {
        m_systemClipboard = std::make_unique<app::SystemClipboard>();
        m_clipboard = m_systemClipboard.get();
    }
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Form1"));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    setPalette(palette);
    const WindowFonts fonts = FittedFonts();
    setFont(fonts.window);
    {
        // A new line edit lays out its empty text once in the application's font before it
        // takes the window's. Left as the desktop's, that font would be found, loaded and given
        // its fallbacks for nothing, a good part of building the window; menus and message
        // boxes keep the desktop's font.
        const QFont desktopFont = QApplication::font();
        QApplication::setFont(fonts.window);
        const auto restore = qScopeGuard([&] { QApplication::setFont(desktopFont); });
        BuildControls(fonts.caption);
    }
    BindEvents();

    resize(kOuterSize);
    move(kPlace);
    // At start the first control in tab order has the focus with its text selected, also when no
    // window manager activates the window.
    m_edit1->setFocus(Qt::OtherFocusReason);
    m_edit1->selectAll();
}

TForm1::~TForm1() = default;

void TForm1::BuildControls(const QFont& captionFont) {
    BuiltControls built{};
    std::vector<std::pair<int, QWidget*>> tabOrder;
    for (std::size_t i = 0; i < std::size(kControls); ++i) {
        const ControlDescription& d = kControls[i];
        QWidget* control = MakeControl(this, d, captionFont);
        built[i] = control;
        control->setObjectName(QString::fromLatin1(d.name));
        control->setGeometry(d.rect);
        if (d.kind == Kind::Label) control->adjustSize();
        if (d.tabOrder >= 0) {
            tabOrder.emplace_back(d.tabOrder, control);
        } else {
            control->setFocusPolicy(Qt::NoFocus);
        }
    }

    std::ranges::sort(tabOrder, {}, &std::pair<int, QWidget*>::first);
    for (std::size_t i = 0; i + 1 < tabOrder.size(); ++i) {
        setTabOrder(tabOrder[i].second, tabOrder[i + 1].second);
    }
    // The controls that take the focus lie above labels, frames and segment buttons.
    for (const auto& [order, control] : tabOrder) control->raise();

    m_edit1 = Control<app::LineEdit>(built, "Edit1");
    m_memo1 = Control<app::Memo>(built, "Memo1");
    m_memo2 = Control<app::Memo>(built, "Memo2");
    m_edit2 = Control<app::LineEdit>(built, "Edit2");
    m_button1 = Control<QPushButton>(built, "Button1");
    m_lcdSrc = Control<app::LineEdit>(built, "LCDSrc");
    m_lcdDat = Control<app::LineEdit>(built, "LCDDat");
    m_srcLen = Control<app::AutoSizeLabel>(built, "SrcLen");
    const auto* label2 = Control<QWidget>(built, "Label2");
    m_srcLen->move(label2->geometry().right() + 1 + kSrcLenGap, label2->y());

    m_steadyCaret = std::make_unique<app::SteadyCaret>();
    for (QLineEdit* edit : {m_edit1, m_edit2, m_lcdSrc, m_lcdDat}) m_steadyCaret->Watch(edit);
    for (QPlainTextEdit* memo : {m_memo1, m_memo2}) m_steadyCaret->Watch(memo);

    // One group for the eight buttons, as a calculator groups its bit buttons: the id of each
    // is its segment letter, and one handler serves them all.
    m_segmentGroup = new QButtonGroup(this);
    m_segmentGroup->setExclusive(false);
    for (std::size_t i = 0; i < std::size(kControls); ++i) {
        if (kControls[i].kind != Kind::SegmentButton) continue;
        m_segmentGroup->addButton(static_cast<app::SegmentButton*>(built[i]), kControls[i].letter);
    }

    m_memo1Lines = std::make_unique<app::MemoLines>(m_memo1);
    m_memo2Lines = std::make_unique<app::MemoResultLines>(m_memo2);
    m_edit1Field = std::make_unique<app::LineEditField>(m_edit1);
    m_edit2Field = std::make_unique<app::LineEditField>(m_edit2);
    m_lcdSrcField = std::make_unique<app::LineEditField>(m_lcdSrc);
    m_lcdDatField = std::make_unique<app::LineEditField>(m_lcdDat);
    m_srcLenCaption = std::make_unique<app::LabelCaption>(m_srcLen);
}

void TForm1::BindEvents() {
    connect(m_button1, &QPushButton::clicked, this,
            [this] { Run(&TForm1::Button1Click, m_button1); });
    connect(m_memo1, &app::Memo::clicked, this, [this] { Run(&TForm1::Memo1Click, m_memo1); });
    connect(m_lcdDat, &app::LineEdit::entered, this,
            [this] { Run(&TForm1::LCDDatEnter, m_lcdDat); });
    connect(m_lcdSrc, &QLineEdit::textChanged, this,
            [this] { Run(&TForm1::LCDSrcChange, m_lcdSrc); });
    connect(m_segmentGroup, &QButtonGroup::buttonClicked, this,
            [this](QAbstractButton* button) { Run(&TForm1::SegFClick, button); });
    connect(m_memo1, &QPlainTextEdit::textChanged, this,
            [this] { Run(&TForm1::Memo1Change, m_memo1); });
}

void TForm1::Run(void (TForm1::*handler)(QObject*), QObject* sender) {
    try {
        (this->*handler)(sender);
    } catch (const std::exception& failure) {
        app::Application::ReportFailure(QString::fromUtf8(failure.what()));
    }
}

void TForm1::Button1Click(QObject*) {
    segments::ReorderPatternList(*m_memo1Lines, *m_edit1Field, *m_edit2Field, *m_memo2Lines);
}

void TForm1::Memo1Click(QObject*) {
    ShowLitSegments(segments::ShowCaretLine(*m_edit1Field, *m_memo1Lines));
}

void TForm1::LCDDatEnter(QObject*) {
    const std::string line = lcd::BuildLcdTableLine(m_lcdSrcField->Text());
    m_lcdDatField->SetText(line);
    m_clipboard->PutText(line);
}

void TForm1::LCDSrcChange(QObject*) {
    m_srcLenCaption->SetText(std::to_string(m_lcdSrcField->Text().size()));
}

void TForm1::SegFClick(QObject* sender) {
    const int letter = m_segmentGroup->id(qobject_cast<QAbstractButton*>(sender));
    if (letter < 0) return;
    segments::ToggleCaretLine(*m_edit1Field, *m_memo1Lines,
                              static_cast<segments::SegmentLetter>(letter));
    Memo1Click(sender);
}

void TForm1::Memo1Change(QObject*) {
    if (m_inMemo1Change) return;
    const QScopedValueRollback guard(m_inMemo1Change, true);
    // Undoing the change must not bring back an order line only to have it adopted again, and
    // must give Edit1 back the order it held.
    app::FollowUpEdit followUp(m_memo1, m_edit1);
    if (segments::AdoptOrderLine(*m_memo1Lines, *m_edit1Field)) followUp.JoinToUsersChange();
}

void TForm1::ShowLitSegments(segments::LitSet lit) {
    // Each button goes straight to its final look; Qt paints after the handler, so no segment
    // flickers through the dark look on its way.
    for (QAbstractButton* button : m_segmentGroup->buttons()) {
        const auto letter = static_cast<segments::SegmentLetter>(m_segmentGroup->id(button));
        static_cast<app::SegmentButton*>(button)->setFlat(!lit.contains(letter));
    }
}

bool TForm1::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    switch (event->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
            if (!m_outerSizeFitted) FitOuterSize();
            break;
        default:
            break;
    }
    return handled;
}

void TForm1::FitOuterSize() {
    // The stored size is the outer one. A window manager's frame is known only once the window
    // is mapped; without a manager there is none and the client area is the whole window.
    const QWindow* window = windowHandle();
    if (window == nullptr || !isVisible() || (windowState() & ~Qt::WindowActive) != 0) return;
    const QMargins frame = window->frameMargins();
    if (frame.isNull()) return;
    m_outerSizeFitted = true;
    resize(kOuterSize.shrunkBy(frame));
}

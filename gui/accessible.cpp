// What screen readers and the keyboard alone have of the window: the window as a frame,
// controls that read as the program's own words, notifications, and buttons that take
// the focus without taking the keys from the program.
#include "gui/gui.h"
#include "gui/keygrid.h"
#include "gui/lineeditor.h"
#include "gui/runtime.h"
#include "text/boundaries.h"
#include "text/glyphtext.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace gui {

namespace {

// A dynamic property that the notification's interface reads, so that it needs no copy
// of what the program said.
constexpr char notificationProperty[] = "velomarinNotification";

// The line editor as a text field read as its spoken text: named by its label, the
// line's words its text, each glyph one character read as its word, the caret, the
// selection, and each character's extents where its glyph is drawn. Without it a screen
// reader gets the line's raw private-use characters, which no voice can say.
class SpokenText : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit SpokenText(LineEditor* editor)
        : QAccessibleWidget(editor, QAccessible::EditableText)
    {
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        // Never its content: a reader says the name and then the text, which would be
        // said twice.
        if (t == QAccessible::Name)
            return widget()->accessibleName();
        if (t == QAccessible::Value)
            return {};
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = false;
        s.editable = true;
        s.selectableText = true;
        s.multiLine = false;
        return s;
    }

    void selection(int index, int* start, int* end) const override
    {
        const auto [from, to] = selected();
        *start = *end = 0;
        if (index == 0 && from < to) {
            *start = from;
            *end = to;
        }
    }
    int selectionCount() const override { return selected().first < selected().second ? 1 : 0; }
    // Only the program moves the caret and makes selections.
    void addSelection(int, int) override { }
    void removeSelection(int) override { }
    void setSelection(int, int, int) override { }
    int cursorPosition() const override { return clamped(view().caret); }
    void setCursorPosition(int) override { }
    QString text(int start, int end) const override
    {
        const QString& all = spoken();
        start = std::clamp(start, 0, static_cast<int>(all.size()));
        end = end < 0 ? static_cast<int>(all.size()) : std::clamp(end, start, static_cast<int>(all.size()));
        return all.mid(start, end - start);
    }
    int characterCount() const override { return static_cast<int>(spoken().size()); }
    // Our own pieces, not Qt's: its word and sentence search never ended on a text of
    // spaces alone, and the window's thread with it.
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override
    {
        return piece(offset, type, text::Side::before, start, end);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override
    {
        return piece(offset, type, text::Side::at, start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override
    {
        return piece(offset, type, text::Side::after, start, end);
    }
    QRect characterRect(int offset) const override
    {
        if (offset < 0 || offset > characterCount())
            return {};
        LineEditor* line = editor();
        const QRect box =
            inTyped(static_cast<std::size_t>(offset)) ? line->typedBox() : line->characterBox(characterOf(offset));
        return box.isNull() ? QRect{} : QRect(line->mapToGlobal(box.topLeft()), box.size());
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        const std::optional<std::size_t> k = editor()->characterAt(editor()->mapFromGlobal(point));
        return k ? static_cast<int>(view().starts[*k]) : -1;
    }
    void scrollToSubstring(int, int) override { }
    QString attributes(int offset, int* start, int* end) const override
    {
        *start = *end = offset;
        return {};
    }

private:
    LineEditor* editor() const { return static_cast<LineEditor*>(widget()); }
    const SpokenView& view() const { return editor()->spoken(); }
    const QString& spoken() const { return editor()->spokenText(); }
    int clamped(std::size_t offset) const { return static_cast<int>(std::min<std::size_t>(offset, spoken().size())); }

    std::pair<int, int> selected() const { return std::minmax(clamped(view().caret), clamped(view().anchor)); }

    bool inTyped(std::size_t offset) const { return offset >= view().typedBegin && offset < view().typedEnd; }

    // The line's character whose words hold the offset; past the end, the count.
    std::size_t characterOf(int offset) const
    {
        const std::vector<std::size_t>& starts = view().starts;
        const auto after = std::upper_bound(starts.begin(), starts.end(), static_cast<std::size_t>(offset));
        return static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, after - starts.begin() - 1));
    }

    // The character's piece holding the offset (the last at the end): a glyph's word with
    // the space after it, a Latin letter, the word being typed. Tiles the text.
    std::pair<std::size_t, std::size_t> characterPiece(std::size_t offset) const
    {
        const SpokenView& v = view();
        const std::size_t size = static_cast<std::size_t>(spoken().size());
        offset = std::min(offset, size - 1);
        if (inTyped(offset))
            return {v.typedBegin, v.typedEnd};
        const std::size_t k = characterOf(static_cast<int>(offset));
        std::size_t begin = k < v.starts.size() ? v.starts[k] : size;
        std::size_t end = k + 1 < v.starts.size() ? v.starts[k + 1] : size;
        if (v.typedBegin < v.typedEnd) {
            if (offset < v.typedBegin)
                end = std::min(end, v.typedBegin);
            else
                begin = std::max(begin, v.typedEnd);
        }
        return {std::min(begin, offset), std::max(end, offset + 1)};
    }

    QString characterPieceText(std::pair<std::size_t, std::size_t> piece, int* start, int* end) const
    {
        const QString& all = spoken();
        auto [begin, finish] = piece;
        // Said as its word, without the space that parts it from the next.
        while (finish > begin + 1 && all[static_cast<qsizetype>(finish - 1)] == u' ')
            --finish;
        *start = static_cast<int>(begin);
        *end = static_cast<int>(finish);
        return all.mid(*start, *end - *start);
    }

    QString character(int offset, text::Side side, int* start, int* end) const
    {
        const auto size = static_cast<std::size_t>(spoken().size());
        if (offset < 0 || size == 0) {
            *start = *end = -1;
            return {};
        }
        auto piece = characterPiece(static_cast<std::size_t>(offset));
        if (side == text::Side::before) {
            if (piece.first == 0) {
                *start = *end = -1;
                return {};
            }
            piece = characterPiece(piece.first - 1);
        } else if (side == text::Side::after) {
            if (piece.second >= size) {
                *start = *end = -1;
                return {};
            }
            piece = characterPiece(piece.second);
        }
        return characterPieceText(piece, start, end);
    }

    QString piece(int offset, QAccessible::TextBoundaryType type, text::Side side, int* start, int* end) const
    {
        const QString& all = spoken();
        if (type == QAccessible::NoBoundary) {
            *start = 0;
            *end = static_cast<int>(all.size());
            return all;
        }
        if (type == QAccessible::CharBoundary)
            return character(offset, side, start, end);
        const text::Boundary boundary = type == QAccessible::WordBoundary       ? text::Boundary::word
                                        : type == QAccessible::SentenceBoundary ? text::Boundary::sentence
                                                                                : text::Boundary::line;
        std::u16string units(reinterpret_cast<const char16_t*>(all.utf16()), all.size());
        if (boundary == text::Boundary::line) {
            // A row ends with the words its break is said as: their last unit marks it.
            const std::u16string& line = editor()->content().text;
            const SpokenView& v = view();
            for (std::size_t k = 0; k + 1 < v.starts.size() && k < v.offsets.size(); ++k)
                if (v.offsets[k] < line.size() && line[v.offsets[k]] == text::lineBreak && v.starts[k + 1] > 0 &&
                    v.starts[k + 1] <= units.size())
                    units[v.starts[k + 1] - 1] = u'\n';
        }
        const text::Piece found =
            offset < 0 ? text::Piece{} : text::pieceOf(units, boundary, side, static_cast<std::size_t>(offset));
        if (!found.found) {
            *start = *end = -1;
            return {};
        }
        *start = static_cast<int>(found.begin);
        *end = static_cast<int>(found.end);
        return all.mid(*start, *end - *start);
    }
};

// A line of words that a screen reader speaks when it appears: its name is the label's text.
class Notification : public QAccessibleWidget {
public:
    explicit Notification(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::Notification)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            if (const auto* label = qobject_cast<const QLabel*>(widget()))
                return label->text();
        return QAccessibleWidget::text(t);
    }
};

// A key of the grid: a push button whose description is read when asked. Marking the keys
// a word fits then sends no event for each of them: a screen reader drops, from a flood of
// events, the ones not about the focus (the status line among them).
class QuietlyDescribedKey : public QAccessibleWidget {
public:
    explicit QuietlyDescribedKey(QAbstractButton* key)
        : QAccessibleWidget(key, QAccessible::Button)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Description)
            return widget()->property(quietDescriptionProperty).toString();
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return key()->text();
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override { return QStringList(pressAction()) + QAccessibleWidget::actionNames(); }

    void doAction(const QString& name) override
    {
        if (name == pressAction())
            key()->click();
        else
            QAccessibleWidget::doAction(name);
    }

private:
    QAbstractButton* key() const { return static_cast<QAbstractButton*>(widget()); }
};

// The main window: a frame named by its title, as desktops' windows are (a plain widget
// reads as a "filler").
class Frame : public QAccessibleWidget {
public:
    explicit Frame(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::Window)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return widget()->windowTitle();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* makeInterface(const QString& className, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (auto* editor = dynamic_cast<LineEditor*>(widget))
        return new SpokenText(editor);
    if (widget->property(notificationProperty).toBool())
        return new Notification(widget);
    if (auto* key = qobject_cast<QAbstractButton*>(widget); key && widget->property(quietDescriptionProperty).isValid())
        return new QuietlyDescribedKey(key);
    if (widget->property(pictureViewProperty).toBool())
        return new QAccessibleWidget(widget, QAccessible::Graphic);
    // A panel of the key grid: the keys grouped by block, named.
    if (widget->property(panelProperty).toBool())
        return new QAccessibleWidget(widget, QAccessible::Grouping);
    // The program's own window is a plain QWidget; menus, tooltips and dialogs are not.
    if (className == QLatin1String("QWidget") && widget->isWindow())
        return new Frame(widget);
    return nullptr;
}

// The interface made before the control's kind was known gives way to one made anew.
void renewInterface(QWidget* widget)
{
    if (QAccessibleInterface* old = QAccessible::queryAccessibleInterface(widget))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(old));
}

void notify(QWidget* widget, QAccessible::Event type)
{
    QAccessibleEvent event(widget, type);
    QAccessible::updateAccessibility(&event);
}

// A button with the focus passes keys to the window, which gives them to the program:
// Space, Enter and arrows press or move nothing by themselves. It draws a ring as well,
// in the palette's highlight, which stands out in light, dark and high-contrast themes.
class KeyFocus : public QObject {
public:
    explicit KeyFocus(QObject* button)
        : QObject(button)
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* button = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
            if (event->type() == QEvent::KeyPress && mainWindowWidget())
                QCoreApplication::sendEvent(mainWindowWidget(), event);
            event->accept();
            return true;
        case QEvent::Paint:
            if (painting_ || !ringed(button))
                return false;
            painting_ = true;
            QCoreApplication::sendEvent(button, event);
            painting_ = false;
            drawRing(button);
            return true;
        default: return false;
        }
    }

private:
    // While the window scans, the ring is scanning's highlight alone.
    static bool ringed(const QWidget* button)
    {
        if (button->window()->property(scanningProperty).toBool())
            return button->property(scannedProperty).toBool();
        return button->hasFocus();
    }

    static void drawRing(QWidget* button)
    {
        constexpr int ringWidth = 3; // in 1/96 inch: scaled with the screen
        QPainter painter(button);
        const QPalette& palette = button->palette();
        const QRect outer = button->rect();
        painter.fillRect(outer.left(), outer.top(), outer.width(), ringWidth, palette.color(QPalette::Highlight));
        painter.fillRect(outer.left(), outer.bottom() - ringWidth + 1, outer.width(), ringWidth,
                         palette.color(QPalette::Highlight));
        painter.fillRect(outer.left(), outer.top(), ringWidth, outer.height(), palette.color(QPalette::Highlight));
        painter.fillRect(outer.right() - ringWidth + 1, outer.top(), ringWidth, outer.height(),
                         palette.color(QPalette::Highlight));
        // A thin inner edge in the highlight's own text colour keeps the ring apart from a
        // marked (amber) key and from a button colour close to the highlight.
        painter.setPen(palette.color(QPalette::HighlightedText));
        painter.drawRect(outer.adjusted(ringWidth, ringWidth, -ringWidth - 1, -ringWidth - 1));
    }

    bool painting_ = false;
};

} // namespace

// Once the application is there: Qt drops the factories when an application ends, and
// one installed before may be gone.
void installAccessibleFactory() { QAccessible::installFactory(makeInterface); }

void watchButtonKeys(QWidget* button)
{
    // Focusable, for keyboards and screen readers, yet never by a click or by Tab.
    button->setFocusPolicy(Qt::TabFocus);
    button->installEventFilter(new KeyFocus(button)); // the button's own, gone with it
}

namespace {

bool isSpace(char16_t c) { return c == u' '; }

std::u16string_view trimmed(std::u16string_view text)
{
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// Whether a piece of the spoken text begins or ends at the offset: a character's start,
// the end of its word before the spaces that part it from the next, the word being
// typed's ends, and, with `letters`, every offset inside that word.
bool isBoundary(const SpokenView& v, std::size_t at, bool letters)
{
    if (at == 0 || at >= v.text.size() || at == v.typedBegin || at == v.typedEnd)
        return true;
    if (at > v.typedBegin && at < v.typedEnd)
        return letters;
    std::size_t next = at;
    while (next < v.text.size() && isSpace(v.text[next]) && !std::binary_search(v.starts.begin(), v.starts.end(), next))
        ++next;
    return next == v.text.size() || next == v.typedBegin || std::binary_search(v.starts.begin(), v.starts.end(), next);
}

// The words of the line (not the word being typed) from character k to before character j.
std::u16string_view lineWords(const SpokenView& v, std::size_t k, std::size_t j)
{
    std::size_t begin = v.starts[k], end = v.starts[j];
    if (v.typedBegin < v.typedEnd && begin <= v.typedBegin && end > v.typedBegin) {
        // The word being typed stands at a character's start: at one end of the run.
        if (begin == v.typedBegin)
            begin = v.typedEnd;
        else
            end = v.typedBegin;
    }
    return trimmed(std::u16string_view(v.text).substr(begin, end > begin ? end - begin : 0));
}

// The line's words that came and went between two views, whole words: what a listener
// is told went in or out, apart from the word being typed.
std::pair<std::u16string_view, std::u16string_view> wordsChanged(const SpokenView& before, const SpokenView& now)
{
    const std::size_t oldCount = before.starts.size() - 1, newCount = now.starts.size() - 1;
    std::size_t head = 0;
    while (head < oldCount && head < newCount && lineWords(before, head, head + 1) == lineWords(now, head, head + 1))
        ++head;
    std::size_t tail = 0;
    while (tail < oldCount - head && tail < newCount - head &&
           lineWords(before, oldCount - 1 - tail, oldCount - tail) ==
               lineWords(now, newCount - 1 - tail, newCount - tail))
        ++tail;
    return {lineWords(now, head, newCount - tail), lineWords(before, head, oldCount - tail)};
}

} // namespace

void LineEditor::speak(SpokenView now)
{
    const SpokenView old = std::exchange(spoken_, std::move(now));
    spokenText_ = toQString(spoken_.text);
    const SpokenView& v = spoken_;
    if (old.text != v.text) {
        const std::u16string_view was(old.text), is(v.text);
        std::size_t head = 0;
        while (head < was.size() && head < is.size() && was[head] == is[head])
            ++head;
        std::size_t tail = 0;
        while (tail < was.size() - head && tail < is.size() - head &&
               was[was.size() - 1 - tail] == is[is.size() - 1 - tail])
            ++tail;
        // A letter typed or taken back is said as that letter; any other change as whole
        // words, so that a reader says "pona" and not "na".
        const bool oneLetter = was.size() + is.size() - 2 * (head + tail) == 1 && head > v.typedBegin &&
                               head < std::max(v.typedEnd, old.typedEnd) && lastKey_ != Qt::Key_Tab;
        while (head > 0 && !(isBoundary(old, head, oneLetter) && isBoundary(v, head, oneLetter)))
            --head;
        while (tail > 0 &&
               !(isBoundary(old, was.size() - tail, oneLetter) && isBoundary(v, is.size() - tail, oneLetter)))
            --tail;
        const QString gone = toQString(was.substr(head, was.size() - tail - head));
        const QString came = toQString(is.substr(head, is.size() - tail - head));
        if (!gone.isEmpty()) {
            QAccessibleTextRemoveEvent removed(this, static_cast<int>(head), gone);
            QAccessible::updateAccessibility(&removed);
        }
        if (!came.isEmpty()) {
            QAccessibleTextInsertEvent inserted(this, static_cast<int>(head), came);
            QAccessible::updateAccessibility(&inserted);
        }
        const auto [wordsIn, wordsOut] = wordsChanged(old, v);
        if (!wordsIn.empty() ? !readerSaysInsertion() : !wordsOut.empty() && !readerSaysRemoval())
            sayAside(toQString(!wordsIn.empty() ? wordsIn : wordsOut));
    }
    const auto selection = [](const SpokenView& s) {
        return s.caret == s.anchor
                   ? std::pair<std::size_t, std::size_t>{}
                   : std::pair<std::size_t, std::size_t>{std::min(s.caret, s.anchor), std::max(s.caret, s.anchor)};
    };
    if (selection(old) != selection(v)) {
        QAccessibleTextSelectionEvent selected(this, static_cast<int>(selection(v).first),
                                               static_cast<int>(selection(v).second));
        QAccessible::updateAccessibility(&selected);
    }
    if (old.text != v.text || old.caret != v.caret) {
        QAccessibleTextCursorEvent moved(this, static_cast<int>(v.caret));
        QAccessible::updateAccessibility(&moved);
    }
}

// Screen readers present a change of the focused text themselves only where they see its
// cause in their own last key: undo and other commands, Enter and Tab putting text in,
// Backspace taking it out. A key pressed from the keys, Space or "." ending a word,
// Delete, and a paste, whose text comes once the keys are up, they pass over.
bool LineEditor::readerSaysInsertion() const
{
    if (!hasFocus())
        return false;
    if (lastModifiers_ & Qt::ControlModifier)
        return lastKey_ != Qt::Key_V;
    return lastKey_ == Qt::Key_Return || lastKey_ == Qt::Key_Enter || lastKey_ == Qt::Key_Tab;
}

bool LineEditor::readerSaysRemoval() const { return hasFocus() && lastKey_ == Qt::Key_Backspace; }

void LineEditor::sayAside(const QString& words)
{
    if (!echo_) {
        // Out of sight, its name said when it shows, as the status line's is.
        auto* echo = new QLabel(this);
        echo->setGeometry(0, 0, 0, 0);
        echo->setProperty(notificationProperty, true);
        echo->show();
        echo_ = echo;
    }
    static_cast<QLabel*>(echo_)->setText(words);
    notify(echo_, QAccessible::NameChanged);
    notify(echo_, QAccessible::ObjectShow);
}

void setControlSpokenView(int id, const SpokenView& view)
{
    if (LineEditor* editor = controlAs<LineEditor>(id))
        editor->speak(view);
}

bool accessibilityActive() { return QAccessible::isActive(); }

void announceControl(int id)
{
    if (QWidget* widget = controlWidget(id))
        announceWidget(widget);
}

void announceWidget(QWidget* widget)
{
    if (!widget->property(notificationProperty).toBool()) {
        widget->setProperty(notificationProperty, true);
        renewInterface(widget);
    }
    // Screen readers speak a notification when it shows; its new name keeps their copy
    // of it current.
    notify(widget, QAccessible::NameChanged);
    notify(widget, QAccessible::ObjectShow);
}

void describeQuietly(QWidget* widget, const QString& description)
{
    const bool first = !widget->property(quietDescriptionProperty).isValid();
    widget->setProperty(quietDescriptionProperty, description);
    if (first)
        renewInterface(widget);
    else if (widget->hasFocus())
        notify(widget, QAccessible::DescriptionChanged); // the focus's own change is spoken
}

bool focusControl(int id)
{
    QWidget* widget = id == mainWindowFocus ? mainWindowWidget() : controlWidget(id);
    if (!widget)
        return false;
    widget->setFocus(Qt::OtherFocusReason);
    return true;
}

void orderControls(std::span<const int> ids)
{
    // A widget raised goes to the end of its parent's children, the order screen readers
    // are given; the controls here never overlap, so nothing else changes.
    for (const int id : ids)
        if (QWidget* widget = controlWidget(id))
            widget->raise();
    keepReadingOrder();
}

} // namespace gui

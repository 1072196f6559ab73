// What screen readers and the keyboard alone have of the window: the window as a frame,
// controls that read as the program's own words, notifications, and buttons that take
// the focus without taking the keys from the program.
#include "gui/gui.h"
#include "gui/keygrid.h"
#include "gui/lineeditor.h"
#include "gui/runtime.h"
#include "text/boundaries.h"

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

// The line editor read as its spoken text: the name and a read-only text with a caret.
// Without it a screen reader gets the line's raw private-use characters, which no voice
// can say.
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
        if (t == QAccessible::Name)
            return widget()->accessibleName().isEmpty() ? spoken() : widget()->accessibleName();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        s.editable = false;
        s.selectableText = true;
        return s;
    }

    // Only the program moves the caret and makes selections.
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override { }
    void removeSelection(int) override { }
    void setSelection(int, int, int) override { }
    int cursorPosition() const override { return std::clamp(editor()->spokenCaret(), 0, characterCount()); }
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
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override { }
    QString attributes(int offset, int* start, int* end) const override
    {
        *start = *end = offset;
        return {};
    }

private:
    const LineEditor* editor() const { return static_cast<const LineEditor*>(widget()); }
    const QString& spoken() const { return editor()->spokenText(); }

    QString piece(int offset, QAccessible::TextBoundaryType type, text::Side side, int* start, int* end) const
    {
        const QString& all = spoken();
        if (type == QAccessible::NoBoundary) {
            *start = 0;
            *end = static_cast<int>(all.size());
            return all;
        }
        const text::Boundary boundary = type == QAccessible::CharBoundary       ? text::Boundary::character
                                        : type == QAccessible::WordBoundary     ? text::Boundary::word
                                        : type == QAccessible::SentenceBoundary ? text::Boundary::sentence
                                                                                : text::Boundary::line;
        const std::u16string_view units(reinterpret_cast<const char16_t*>(all.utf16()), all.size());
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
    if (auto* editor = dynamic_cast<LineEditor*>(widget); editor && editor->speaks())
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

void LineEditor::speak(const QString& now, int caret)
{
    const QString old = std::exchange(spoken_, now);
    const int oldCaret = std::exchange(spokenCaret_, std::clamp(caret, 0, static_cast<int>(now.size())));
    // The first time, the text comes as a whole, to an interface made anew to carry it.
    if (!std::exchange(speaks_, true))
        renewInterface(this);
    if (old != now) {
        // Only what changed: a screen reader then speaks the word added, not the line.
        qsizetype head = 0;
        while (head < old.size() && head < now.size() && old[head] == now[head])
            ++head;
        qsizetype tail = 0;
        while (tail < old.size() - head && tail < now.size() - head &&
               old[old.size() - 1 - tail] == now[now.size() - 1 - tail])
            ++tail;
        if (const QString gone = old.mid(head, old.size() - head - tail); !gone.isEmpty()) {
            QAccessibleTextRemoveEvent removed(this, static_cast<int>(head), gone);
            QAccessible::updateAccessibility(&removed);
        }
        if (const QString came = now.mid(head, now.size() - head - tail); !came.isEmpty()) {
            QAccessibleTextInsertEvent inserted(this, static_cast<int>(head), came);
            QAccessible::updateAccessibility(&inserted);
        }
        notify(this, QAccessible::NameChanged);
    }
    if (old != now || oldCaret != spokenCaret_) {
        QAccessibleTextCursorEvent moved(this, spokenCaret_);
        QAccessible::updateAccessibility(&moved);
    }
}

void setControlSpokenText(int id, std::u16string_view text, std::size_t caret)
{
    if (LineEditor* editor = controlAs<LineEditor>(id))
        editor->speak(toQString(text), static_cast<int>(std::min<std::size_t>(caret, text.size())));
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

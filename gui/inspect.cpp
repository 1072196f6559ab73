/*
 * Lets a caller look at the running window and work it as a user would, without a screen or real
 * input devices being read. Questions about a control go from its id through the control list to
 * the Qt widget, and come back as plain values, empty or nullopt when the widget is missing or of
 * another kind. Input goes the other way: key, mouse and input method events are built here and
 * sent straight to the widget that has the focus or lies under the point. They are handled before
 * the call returns, so the effects of direct handlers can be read at once, while posted events
 * wait for pollEvent. Everything touches widgets and so belongs on Qt's GUI thread.
 */
#include "gui/inspect.h"

#include "gui/dock.h"
#include "gui/gui.h"
#include "gui/keygrid.h"
#include "gui/lineeditor.h"
#include "gui/runtime.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QFontInfo>
#include <QMenu>
#include <QPixmap>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QTextEdit>

#include <cmath>

namespace gui::inspect {

namespace {

// An unknown id gives null, which the callers can pass on: qobject_cast and dynamic_cast of null
// are null again, so one check covers both a missing control and one of the wrong kind.
QWidget* control(int id)
{
    for (const auto& [controlId, widget] : controls())
        if (controlId == id)
            return widget;
    return nullptr;
}

// Tried in order: the named key, then the letter, then the first character of the text. The letter
// goes before the text because the text may be empty or differ from it under modifiers.
int qtKey(const KeyPress& key)
{
    switch (key.key) {
    case Key::space: return Qt::Key_Space;
    case Key::enter: return Qt::Key_Return;
    case Key::backspace: return Qt::Key_Backspace;
    case Key::escape: return Qt::Key_Escape;
    // Qt reports Tab with Shift as a key of its own, and its focus handling looks for that code.
    case Key::tab: return key.modifiers & shiftModifier ? Qt::Key_Backtab : Qt::Key_Tab;
    case Key::left: return Qt::Key_Left;
    case Key::right: return Qt::Key_Right;
    case Key::home: return Qt::Key_Home;
    case Key::end: return Qt::Key_End;
    case Key::del: return Qt::Key_Delete;
    case Key::help: return Qt::Key_F1;
    case Key::up: return Qt::Key_Up;
    case Key::down: return Qt::Key_Down;
    case Key::pageUp: return Qt::Key_PageUp;
    case Key::pageDown: return Qt::Key_PageDown;
    case Key::f6: return Qt::Key_F6;
    case Key::f7: return Qt::Key_F7;
    default: break;
    }
    // Qt's letter codes run on from Key_A whatever the case: 'c' gives Key_A + 2, which is Key_C.
    // Shift is told by the modifiers alone.
    if (key.letter >= 'a' && key.letter <= 'z')
        return Qt::Key_A + (key.letter - 'a');
    // Qt's codes for the other Latin-1 keys are their upper-case characters.
    if (!key.text.empty() && key.text.front() < 0x100)
        return QChar(key.text.front()).toUpper().unicode();
    return Qt::Key_unknown;
}

// Asks the window, not the application, for its focus widget: the window remembers it even while
// it is not the active one. With no focus set, the window itself takes the event.
QWidget* focusTarget()
{
    QWidget* window = mainWindowWidget();
    if (!window)
        return nullptr;
    return window->focusWidget() ? window->focusWidget() : window;
}

} // namespace

// Also nullopt when the focus is on a widget that is not in the control list, so an empty answer
// does not mean that nothing has the focus.
std::optional<int> focusedControl()
{
    QWidget* window = mainWindowWidget();
    if (!window || !window->focusWidget())
        return std::nullopt;
    for (const auto& [id, widget] : controls())
        if (widget == window->focusWidget())
            return id;
    return std::nullopt;
}

std::vector<int> controlIds()
{
    std::vector<int> ids;
    for (const auto& [id, widget] : controls())
        ids.push_back(id);
    return ids;
}

std::optional<Caption> drawnCaption(int id)
{
    const auto* button = qobject_cast<const QPushButton*>(control(id));
    if (!button)
        return std::nullopt;
    const FittedCaption fitted = fittedCaption(*button);
    // A font set in points answers -1 for its pixel size, so the size is worked out at 72 points
    // to the inch: with a standardDpi of 96, 12 points would be 16 pixels.
    const double pixels =
        fitted.font.pixelSize() > 0 ? fitted.font.pixelSize() : fitted.font.pointSizeF() * standardDpi / 72;
    return Caption{toU16(fitted.text), pixels};
}

// The position is relative to the control's parent widget, as QWidget::geometry() gives it, not to
// the screen.
std::optional<Geometry> controlGeometry(int id)
{
    const QWidget* w = control(id);
    if (!w)
        return std::nullopt;
    const QRect r = w->geometry();
    return Geometry{r.x(), r.y(), r.width(), r.height()};
}

namespace {

// Every item of the menu and of its submenus, with the heading each stands under.
void collectItems(const QMenu* menu, const QString& heading, std::vector<std::pair<QAction*, QString>>& items)
{
    // Depth first, in menu order. A submenu's entry is not an item itself but lends its text as
    // the heading, so in nested submenus an item carries the innermost heading only. Actions
    // without an index property are left out.
    for (QAction* action : menu->actions()) {
        if (action->menu())
            collectItems(action->menu(), action->text(), items);
        else if (action->property(menuIndexProperty).isValid())
            items.push_back({action, heading});
    }
}

// The actions still belong to the menu: the pointers hold only as long as the menu keeps its
// actions, so the list is for use within one call. A button without a menu gives an empty list.
std::vector<std::pair<QAction*, QString>> itemsOf(int buttonId)
{
    std::vector<std::pair<QAction*, QString>> items;
    if (const auto* button = qobject_cast<const QPushButton*>(control(buttonId)); button && button->menu())
        collectItems(button->menu(), QString(), items);
    return items;
}

// One property holds either a choice number or the marker commandProperty. For a command the
// choice is set to 0 so that the marker never passes for a number; chooseMenuItem compares the
// choice too, so a command asked for there must also carry 0.
OptionPick pickOf(const QAction* action)
{
    const int choice = action->property(menuChoiceProperty).toInt();
    OptionPick pick;
    pick.command = choice == commandProperty;
    pick.choice = pick.command ? 0 : static_cast<std::size_t>(choice);
    pick.item = static_cast<std::size_t>(action->property(menuIndexProperty).toULongLong());
    return pick;
}

} // namespace

std::vector<MenuItem> menuItems(int buttonId)
{
    std::vector<MenuItem> found;
    for (const auto& [action, heading] : itemsOf(buttonId))
        found.push_back({pickOf(action), toU16(heading), toU16(action->text()), action->isChecked()});
    return found;
}

bool driveScanning()
{
    QWidget* window = mainWindowWidget();
    QObject* grid =
        window ? window->findChild<QObject*>(QLatin1String(keyGridName), Qt::FindDirectChildrenOnly) : nullptr;
    if (!grid)
        return false;
    // The result of setProperty is no sign of success: it is false for a dynamic property even
    // when the value was stored.
    grid->setProperty(scanDrivenProperty, true);
    return true;
}

// Triggers the action without opening the menu. True means that the item was found; Qt ignores the
// trigger on a disabled action.
bool chooseMenuItem(int buttonId, const OptionPick& item)
{
    for (const auto& [action, heading] : itemsOf(buttonId)) {
        const OptionPick pick = pickOf(action);
        if (pick.command == item.command && pick.choice == item.choice && pick.item == item.item) {
            action->trigger();
            // Leaves the loop at once: what the action sets off may change the menu, and the rest
            // of the list points into it.
            return true;
        }
    }
    return false;
}

bool pressMenuKey(MenuKey key)
{
    QWidget* target = focusTarget();
    if (!target)
        return false;
    // Only the press is sent. Any key other than menu goes out as F10, with Shift for shiftF10
    // alone.
    QKeyEvent press(QEvent::KeyPress, key == MenuKey::menu ? Qt::Key_Menu : Qt::Key_F10,
                    key == MenuKey::shiftF10 ? Qt::ShiftModifier : Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    return true;
}

// With menus open on top of each other, Qt's active popup is the one opened last. An open popup
// without an accessible name gives an empty string, not nullopt.
std::optional<std::u16string> openMenuName()
{
    const QWidget* popup = QApplication::activePopupWidget();
    if (!popup)
        return std::nullopt;
    return toU16(popup->accessibleName());
}

void closeMenus()
{
    // Closing one popup uncovers the one beneath, which is asked for next. A popup that refuses to
    // close ends the loop, which would otherwise ask it forever.
    for (QWidget* popup = QApplication::activePopupWidget(); popup && popup->close();)
        popup = QApplication::activePopupWidget();
}

std::optional<std::u16string> readableText(int id)
{
    QWidget* widget = control(id);
    QAccessibleInterface* readable = widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
    QAccessibleTextInterface* text = readable ? readable->textInterface() : nullptr;
    if (!text)
        return std::nullopt;
    return toU16(text->text(0, text->characterCount()));
}

namespace {
// The interface is owned by Qt's accessibility cache and must not be deleted here. Null when the
// control is missing or offers no text to assistive tools.
QAccessibleTextInterface* readableOf(int id)
{
    QWidget* widget = control(id);
    QAccessibleInterface* readable = widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
    return readable ? readable->textInterface() : nullptr;
}
} // namespace

std::optional<std::u16string> readableLineAt(int id, int offset)
{
    QAccessibleTextInterface* text = readableOf(id);
    if (!text)
        return std::nullopt;
    // textAtOffset insists on somewhere to write the line's bounds; only the line itself is passed
    // on.
    int start = 0, end = 0;
    return toU16(text->textAtOffset(offset, QAccessible::LineBoundary, &start, &end));
}

std::optional<Geometry> readableCharacterBox(int id, int offset)
{
    QAccessibleTextInterface* text = readableOf(id);
    if (!text)
        return std::nullopt;
    // Accessibility rectangles are in screen coordinates, unlike those of controlGeometry, so the
    // two cannot be compared directly.
    const QRect box = text->characterRect(offset);
    return Geometry{box.x(), box.y(), box.width(), box.height()};
}

std::optional<int> statusLineControl() { return controlNamed(statusLineName); }

std::optional<int> helpControl() { return controlNamed(helpName); }

// The content kept for a label is asked for before the QLabel's own text, so it wins where both
// exist. A button gives its text as set, which may differ from the fitted one in drawnCaption.
std::u16string controlText(int id)
{
    const QWidget* w = control(id);
    if (const auto* button = qobject_cast<const QPushButton*>(w))
        return toU16(button->text());
    if (const LabelContent* content = labelContent(w))
        return content->text;
    if (const auto* label = qobject_cast<const QLabel*>(w))
        return toU16(label->text());
    if (const auto* text = qobject_cast<const QTextEdit*>(w))
        return toU16(text->toPlainText());
    return {};
}

std::u16string controlTooltip(int id)
{
    const QWidget* w = control(id);
    return w ? toU16(w->toolTip()) : std::u16string();
}

std::u16string controlAccessibleName(int id)
{
    const QWidget* w = control(id);
    return w ? toU16(w->accessibleName()) : std::u16string();
}

bool controlMarked(int id)
{
    const QWidget* w = control(id);
    // A property that was never set reads as an invalid value, which toBool() turns into false.
    return w && w->property(markedProperty).toBool();
}

Trailer labelTrailer(int id)
{
    const LabelContent* content = labelContent(control(id));
    if (!content)
        return {};
    return {content->trailer, content->trailerColour, content->trailerFlags};
}

// The family the font asks for, installed or not; controlFontFace gives the one Qt found to match
// it.
std::string controlFontFamily(int id)
{
    const QWidget* w = control(id);
    return w ? w->font().family().toStdString() : std::string();
}

std::string controlFontFace(int id)
{
    const QWidget* w = control(id);
    return w ? QFontInfo(w->font()).family().toStdString() : std::string();
}

// Answers 0 for a missing control, but -1 for a font whose size was set in points.
int controlFontPixelSize(int id)
{
    const QWidget* w = control(id);
    return w ? w->font().pixelSize() : 0;
}

bool controlHasSunkenEdge(int id)
{
    const auto* frame = qobject_cast<const QFrame*>(control(id));
    // The shadow alone is not enough: a frame of shape NoFrame draws no edge whatever its shadow
    // says.
    return frame && frame->frameShadow() == QFrame::Sunken && frame->frameShape() != QFrame::NoFrame;
}

// The size of the whole picture in its own pixels, not of the part a scrolling view shows.
std::optional<Geometry> viewedImageSize(int id)
{
    const QWidget* w = control(id);
    const QLabel* label = scrollingViewPicture(w) ? scrollingViewPicture(w) : qobject_cast<const QLabel*>(w);
    if (!label || label->pixmap().isNull())
        return std::nullopt;
    return Geometry{0, 0, label->pixmap().width(), label->pixmap().height()};
}

Drawn drawnControl(int id)
{
    QWidget* w = control(id);
    if (!w)
        return {};
    QPixmap pixmap(w->size());
    // One pixel for each unit of the widget's size, so the picture has the dimensions that
    // controlGeometry reports.
    pixmap.setDevicePixelRatio(1);
    w->render(&pixmap);
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_RGB888);
    Drawn drawn{image.width(), image.height(), {}};
    // Copied row by row because QImage pads its rows to four bytes: a row 5 pixels wide has 15
    // bytes of colour in a line of 16, and the padding must stay out of the result.
    for (int y = 0; y < image.height(); ++y)
        drawn.rgb.insert(drawn.rgb.end(), image.constScanLine(y), image.constScanLine(y) + 3 * image.width());
    return drawn;
}

std::optional<Geometry> windowClientSize()
{
    const QWidget* w = mainWindowWidget();
    if (!w)
        return std::nullopt;
    return Geometry{0, 0, w->width(), w->height()};
}

std::u16string windowTitle()
{
    const QWidget* w = mainWindowWidget();
    return w ? toU16(w->windowTitle()) : std::u16string();
}

std::vector<DockKeyView> dockKeys()
{
    std::vector<DockKeyView> keys;
    if (const QWidget* strip = dockWindow())
        for (const QPushButton* key : strip->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
            keys.push_back({key->property(dockKeyProperty).toInt(),
                            toU16(key->text()),
                            {key->x(), key->y(), key->width(), key->height()}});
    return keys;
}

// The first key with the id gets a press and a release at its centre, since a Qt button counts as
// clicked on the release.
bool clickDockKey(int id)
{
    const QWidget* strip = dockWindow();
    if (!strip)
        return false;
    for (QPushButton* key : strip->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly)) {
        if (key->property(dockKeyProperty).toInt() != id)
            continue;
        const QPointF centre(key->width() / 2.0, key->height() / 2.0);
        const QPointF global = key->mapToGlobal(centre);
        QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(key, &press);
        // The last button argument is what is still held after the event: left for a press, none
        // for a release.
        QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(key, &release);
        return true;
    }
    return false;
}

bool windowShown()
{
    const QWidget* window = mainWindowWidget();
    return window && window->isVisible();
}

bool clickAt(int x, int y)
{
    QWidget* window = mainWindowWidget();
    if (!window)
        return false;
    QWidget* target = window->childAt(x, y);
    if (!target)
        target = window;
    // Widgets expect positions from their own corner: for a child of the window at 30, 40, a click
    // at 35, 50 arrives as 5, 10.
    const QPointF local = target->mapFrom(window, QPointF(x, y));
    const QPointF global = window->mapToGlobal(QPointF(x, y));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
    return true;
}

namespace {

struct Target {
    QWidget* widget;
    QPointF local, global;
};

std::optional<Target> targetAt(int x, int y)
{
    QWidget* window = mainWindowWidget();
    if (!window)
        return std::nullopt;
    QWidget* target = window->childAt(x, y);
    if (!target)
        target = window;
    return Target{target, target->mapFrom(window, QPointF(x, y)), window->mapToGlobal(QPointF(x, y))};
}

// The button that caused the event is the left one, except for a move, which no button causes;
// there the left one shows only in the held buttons.
void sendMouse(const Target& t, QEvent::Type type, Qt::MouseButtons held)
{
    QMouseEvent event(type, t.local, t.global, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                      Qt::NoModifier);
    QApplication::sendEvent(t.widget, &event);
}

} // namespace

bool doubleClickAt(int x, int y)
{
    const std::optional<Target> t = targetAt(x, y);
    if (!t)
        return false;
    // As the platform delivers one: press, release, double-click, release.
    sendMouse(*t, QEvent::MouseButtonPress, Qt::LeftButton);
    sendMouse(*t, QEvent::MouseButtonRelease, Qt::NoButton);
    sendMouse(*t, QEvent::MouseButtonDblClick, Qt::LeftButton);
    sendMouse(*t, QEvent::MouseButtonRelease, Qt::NoButton);
    return true;
}

bool dragFrom(int x, int y, int toX, int toY)
{
    const std::optional<Target> from = targetAt(x, y);
    if (!from)
        return false;
    sendMouse(*from, QEvent::MouseButtonPress, Qt::LeftButton);
    // The pointer stays grabbed by the widget it was pressed on.
    const QPointF shift(toX - x, toY - y);
    // Local and global positions shift alike: from 10, 10 to 40, 25 adds 30, 15 to both. The local
    // one may end outside the widget or below zero, as in a real drag.
    const Target to{from->widget, from->local + shift, from->global + shift};
    sendMouse(to, QEvent::MouseMove, Qt::LeftButton);
    sendMouse(to, QEvent::MouseButtonRelease, Qt::NoButton);
    return true;
}

std::optional<int> lineCursorX(int id, std::size_t offset)
{
    auto* editor = dynamic_cast<LineEditor*>(control(id));
    if (!editor)
        return std::nullopt;
    // cursorX counts from the editor's left edge; adding the editor's x makes the result relative
    // to its parent, like controlGeometry.
    return static_cast<int>(std::lround(editor->cursorX(offset))) + editor->x();
}

bool scrollImageView(int id, int offset, int down)
{
    QWidget* w = control(id);
    return w && scrollView(w, {offset, down});
}

std::vector<std::uint8_t> viewedImageRow(int id, int y)
{
    const QWidget* w = control(id);
    const QLabel* label = scrollingViewPicture(w) ? scrollingViewPicture(w) : qobject_cast<const QLabel*>(w);
    if (!label || label->pixmap().isNull() || y < 0 || y >= label->pixmap().height())
        return {};
    // The whole picture is converted for each row asked for, so reading many rows is slow. The row
    // is copied out because the image ends with this call.
    const QImage image = label->pixmap().toImage().convertToFormat(QImage::Format_RGB888);
    const uchar* row = image.constScanLine(y);
    return std::vector<std::uint8_t>(row, row + 3 * image.width());
}

std::u16string lineHint(int id)
{
    const LabelContent* content = labelContent(control(id));
    return content ? content->hint : std::u16string();
}

bool pressKey(const KeyPress& key)
{
    QWidget* target = focusTarget();
    if (!target)
        return false;
    Qt::KeyboardModifiers modifiers;
    if (key.modifiers & shiftModifier)
        modifiers |= Qt::ShiftModifier;
    if (key.modifiers & controlModifier)
        modifiers |= Qt::ControlModifier;
    if (key.modifiers & altModifier)
        modifiers |= Qt::AltModifier;
    QString text = toQString(key.text);
    // Ctrl with a letter types a control character: 'c' gives 3, 'a' gives 1. Without a letter the
    // key keeps its text.
    if (key.modifiers & controlModifier && key.letter)
        text = QChar(char16_t(key.letter - 'a' + 1)); // what X gives under Ctrl
    QKeyEvent press(QEvent::KeyPress, qtKey(key), modifiers, text);
    QApplication::sendEvent(target, &press);
    // Goes to the widget that got the press, even if the press moved the focus.
    QKeyEvent release(QEvent::KeyRelease, qtKey(key), modifiers, text);
    QApplication::sendEvent(target, &release);
    return true;
}

// Delivers finished text as an input method does, with no key events, so key handlers do not see
// it.
bool commitInputText(std::u16string_view text)
{
    QWidget* target = focusTarget();
    if (!target)
        return false;
    QInputMethodEvent event;
    event.setCommitString(toQString(text));
    QApplication::sendEvent(target, &event);
    return true;
}

bool composeInputText(std::u16string_view text)
{
    QWidget* target = focusTarget();
    if (!target)
        return false;
    // Shown as a composition still in progress, not yet part of the text. An empty text takes the
    // composition away.
    QInputMethodEvent event(toQString(text), {});
    QApplication::sendEvent(target, &event);
    return true;
}

int pollEvent()
{
    // Qt's waiting events run first, so that what their handlers queue can be taken by this very
    // call.
    QCoreApplication::processEvents();
    return takeQueuedEvent();
}

std::vector<std::string> clipboardFormats()
{
    std::vector<std::string> formats;
    if (const QMimeData* data = QGuiApplication::clipboard()->mimeData())
        for (const QString& f : data->formats())
            formats.push_back(f.toStdString());
    return formats;
}

// Counting starts with the first call, which makes the connection once; changes before it are not
// counted. Call it before the action to be watched and compare the numbers.
int clipboardChanges()
{
    static int changes = 0;
    static const bool watching = [] {
        QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, [] { ++changes; });
        return true;
    }();
    (void)watching;
    return changes;
}

std::vector<std::uint8_t> clipboardData(const std::string& format)
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return {};
    // A format that the clipboard does not offer gives no bytes, the same answer as for an empty
    // clipboard; clipboardFormats tells them apart.
    const QByteArray bytes = data->data(QString::fromStdString(format));
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

} // namespace gui::inspect

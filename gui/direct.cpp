// Direct mode's window and its choice of how to type: the main window out of the focus
// and above the others, the key sender the desktop allows, the clipboard where none.
#include "gui/direct.h"

#include "gui/directkeys.h"
#include "gui/dock.h"
#include "gui/passwordfocus.h"
#include "gui/gui.h"
#include "gui/runtime.h"
#include "text/utf16.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <chrono>
#include <memory>
#include <utility>
#include <vector>

namespace gui {

namespace {

// Long enough for any program to have read the keys sent before it: only then may the
// borrowed keycodes be given back.
constexpr int restoreAfterMilliseconds = 5000;
// A window manager that grabs the button on a press to focus and raise (openbox) replays
// each press only once it has taken in the keymap changes before it; pointer events that
// came meanwhile then land where the pointer is by then, and clicks faster than that are
// misread. Keys that would change the mapping are held while clicks come this close
// together, and typed once they stop.
constexpr auto burstGap = std::chrono::milliseconds(150);
constexpr int heldForMilliseconds = 150;

// What is held back, in order: a text, or Backspaces.
struct HeldKeys {
    std::u16string text;
    int erase = 0;
};

struct Direct {
    DirectWay way = DirectWay::off; // the desktop's way
    bool beforeWindow = false; // switched on before the window was made
    std::unique_ptr<KeySender> sender;
    std::unique_ptr<PasswordFocus> password;
    std::unique_ptr<QTimer> restore;
    std::vector<HeldKeys> held;
    std::unique_ptr<QTimer> release; // types what is held once clicks stop
    std::chrono::steady_clock::time_point lastKeys;
    // On the clipboard way: everything typed since it began, for one paste at the end.
    std::u16string collected;
    // Asked first for every key: the input method engine, when it serves the focused program.
    std::unique_ptr<KeySender> engine;
    bool throughEngine = false;
    bool wayChanged = false;
};

Direct& direct()
{
    static Direct state;
    return state;
}

// A window with its input hint off that still offers WM_TAKE_FOCUS is one the window
// manager focuses by asking it (openbox then takes the focus from everyone): a window
// that must never take the focus offers neither. Changed on Qt's own connection, after
// what Qt has queued there for the window.
void offerTakeFocusFor(QWidget* window, bool offered)
{
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // The widget's own id can be the X window made before the last change of flags.
    const QWindow* native = window->windowHandle();
    if (x11 && native)
        offerTakeFocus(x11->display(), native->winId(), offered);
}

// The flags change on the window's native window in place (a change through the widget
// would make the X window anew, elsewhere): on X11 the input hint goes off, so the window
// manager gives the window no focus when clicked and the program being written in keeps
// its cursor, and the window stays above the others.
void keepOutOfFocus(bool on)
{
    QWidget* widget = mainWindowWidget();
    QWindow* window = widget ? widget->windowHandle() : nullptr;
    if (!window)
        return;
    widget->setAttribute(Qt::WA_ShowWithoutActivating, on);
    window->setFlag(Qt::WindowDoesNotAcceptFocus, on);
    window->setFlag(Qt::WindowStaysOnTopHint, on);
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        offerTakeFocusFor(widget, !on);
}

bool onWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

std::unique_ptr<KeySender> openSender()
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb")) {
        const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        return openX11KeySender({x11 ? x11->display() : nullptr, [] {
                                     // The keys clicked: the compact strip's while it is shown.
                                     const QWidget* strip = dockWindow();
                                     const QWidget* widget = strip && strip->isVisible() ? strip : mainWindowWidget();
                                     const QWindow* window = widget ? widget->windowHandle() : nullptr;
                                     return window ? static_cast<unsigned long>(window->winId()) : 0ul;
                                 }});
    }
    if (onWayland())
        return openWaylandKeySender(mainWindowWidget());
    return nullptr;
}

void typedJustNow()
{
    Direct& d = direct();
    if (!d.restore) {
        d.restore = std::make_unique<QTimer>();
        d.restore->setSingleShot(true);
        QObject::connect(d.restore.get(), &QTimer::timeout, [] {
            if (direct().sender)
                direct().sender->idle();
        });
    }
    d.restore->start(restoreAfterMilliseconds);
}

// The window had the focus when direct mode came on and keeps it until the user clicks
// into another program. Asked of the display: Qt tells a window it lost the focus only
// some time after.
bool ownWindowFocused()
{
    const QWidget* widget = mainWindowWidget();
    const QWindow* window = widget ? widget->windowHandle() : nullptr;
    return window && direct().sender && direct().sender->focusIsOn(window->winId());
}

// Where the text's last character begins, read as the line reads it.
std::size_t lastCharacterStart(std::u16string_view text)
{
    std::size_t start = 0;
    text::forEachCodePoint(text, [&start](char32_t, std::size_t offset, std::size_t) { start = offset; });
    return start;
}

// Where the window itself can take the focus (the clipboard way) Qt knows it has it: an
// engine serving the window would type the keys into its own line.
bool ownFocusForEngine()
{
    return ownWindowFocused() || (!direct().sender && QGuiApplication::focusWindow() != nullptr);
}

void goThroughEngine(bool engine)
{
    Direct& d = direct();
    if (d.throughEngine != engine)
        d.wayChanged = true;
    d.throughEngine = engine;
}

// The engine first; false when it is not serving the focused program, and the desktop's
// way must take the keys.
template <typename Send> bool sentThroughEngine(Send send)
{
    Direct& d = direct();
    if (!d.engine || ownFocusForEngine())
        return false; // the way the keys go stays as it was
    const bool sent = send(*d.engine);
    goThroughEngine(sent);
    return sent;
}

DirectOutcome sent(bool ok)
{
    if (!ok)
        return DirectOutcome::failed;
    typedJustNow();
    return DirectOutcome::typed;
}

// Everything held, typed now in order.
bool typeHeld()
{
    Direct& d = direct();
    if (d.release)
        d.release->stop();
    bool ok = true;
    for (const HeldKeys& keys : std::exchange(d.held, {}))
        ok = (keys.erase > 0 ? d.sender->backspace(keys.erase) : d.sender->typeText(keys.text)) && ok;
    if (ok)
        typedJustNow();
    return ok;
}

// Types the keys now, or holds them (after anything held) while clicks come fast.
DirectOutcome typeOrHold(HeldKeys keys)
{
    Direct& d = direct();
    const auto now = std::chrono::steady_clock::now();
    const bool fast = now - d.lastKeys < burstGap;
    d.lastKeys = now;
    if (d.held.empty() && !(fast && keys.erase == 0 && d.sender->remapsFor(keys.text)))
        return sent(keys.erase > 0 ? d.sender->backspace(keys.erase) : d.sender->typeText(keys.text));
    d.held.push_back(std::move(keys));
    if (!d.release) {
        d.release = std::make_unique<QTimer>();
        d.release->setSingleShot(true);
        QObject::connect(d.release.get(), &QTimer::timeout, [] { typeHeld(); });
    }
    d.release->start(heldForMilliseconds);
    return DirectOutcome::typed;
}

} // namespace

bool prepareForDirectMode(QWidget* window)
{
    if (!direct().beforeWindow)
        return false;
    // Under Wayland the window is shown through the key sender's surface, if at all:
    // shown itself, even for a moment, it would take the focus.
    if (onWayland())
        return true;
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    // Made with the flags, so that the window manager never focuses it, not even when it
    // first maps it.
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    window->setWindowFlag(Qt::WindowStaysOnTopHint);
    window->winId();
    offerTakeFocusFor(window, false);
    return false;
}

DirectWay setDirectMode(bool on)
{
    Direct& d = direct();
    if (!mainWindowWidget()) {
        d.beforeWindow = on;
        return DirectWay::off;
    }
    d.beforeWindow = false;
    if (on == (d.way != DirectWay::off))
        return d.way;
    d.collected.clear();
    if (!on) {
        if (d.sender)
            typeHeld();
        d.release.reset();
        d.password.reset();
        d.restore.reset();
        d.engine.reset();
        d.throughEngine = false;
        const bool surfaceOfItsOwn = d.way == DirectWay::waylandKeys;
        d.sender.reset(); // gives the borrowed keycodes back, or takes its surface away
        d.way = DirectWay::off;
        if (surfaceOfItsOwn) {
            if (QWidget* window = mainWindowWidget())
                window->show();
        } else {
            keepOutOfFocus(false);
        }
        return d.way;
    }
    d.sender = openSender();
    if (!d.sender) {
        // Typing goes to the clipboard: the window may take the focus as before, and is
        // shown if it was held back for a surface that could not be made.
        d.way = DirectWay::clipboard;
        keepOutOfFocus(false);
        mainWindowWidget()->show();
    } else if (onWayland()) {
        d.way = DirectWay::waylandKeys;
        mainWindowWidget()->hide(); // shown through the sender's surface
    } else {
        d.way = DirectWay::x11Keys;
        keepOutOfFocus(true);
    }
    if (d.sender)
        d.password = PasswordFocus::open();
    d.engine = openEngineKeySender();
    d.throughEngine = d.engine && !ownFocusForEngine() && d.engine->active();
    d.wayChanged = false;
    return directWay();
}

bool showThroughDirectSurface(QWidget* widget, bool atTop)
{
    const Direct& d = direct();
    return d.way == DirectWay::waylandKeys && d.sender && d.sender->showThrough(widget, atTop);
}

DirectWay directWay()
{
    const Direct& d = direct();
    return d.way != DirectWay::off && d.throughEngine ? DirectWay::engine : d.way;
}

bool takeDirectWayChange() { return std::exchange(direct().wayChanged, false); }

bool targetIsPassword() { return direct().password && direct().password->passwordFocused(); }

std::u16string_view directlyCollected() { return direct().collected; }

DirectOutcome typeInto(std::u16string_view text)
{
    Direct& d = direct();
    if (d.way == DirectWay::off)
        return DirectOutcome::failed;
    if (sentThroughEngine([text](KeySender& engine) { return engine.typeText(text); }))
        return sent(true);
    if (!d.sender) {
        d.collected += text;
        return putClipboardText(d.collected) ? DirectOutcome::onClipboard : DirectOutcome::failed;
    }
    if (ownWindowFocused())
        return DirectOutcome::ownWindowFocused;
    return typeOrHold({std::u16string(text), 0});
}

DirectOutcome eraseBefore(int count)
{
    Direct& d = direct();
    if (d.way == DirectWay::off)
        return DirectOutcome::failed;
    if (sentThroughEngine([count](KeySender& engine) { return engine.backspace(count); }))
        return sent(true);
    if (d.way == DirectWay::clipboard) {
        for (int i = 0; i < count && !d.collected.empty(); ++i)
            d.collected.resize(lastCharacterStart(d.collected));
        return putClipboardText(d.collected) ? DirectOutcome::onClipboard : DirectOutcome::failed;
    }
    if (!d.sender)
        return DirectOutcome::failed;
    if (ownWindowFocused())
        return DirectOutcome::ownWindowFocused;
    return typeOrHold({{}, count});
}

DirectOutcome pasteInto()
{
    Direct& d = direct();
    if (d.way == DirectWay::off)
        return DirectOutcome::failed;
    if (!d.sender)
        return DirectOutcome::onClipboard;
    if (ownWindowFocused())
        return DirectOutcome::ownWindowFocused;
    if (d.sender->focusIsTerminal())
        return DirectOutcome::terminalFocused;
    if (!typeHeld())
        return DirectOutcome::failed;
    // Under Wayland only the sender's own surface is ever clicked: the clipboard Qt holds
    // is offered from there.
    if (d.way == DirectWay::waylandKeys) {
        KeySender::Selection selection;
        if (const QMimeData* data = QGuiApplication::clipboard()->mimeData())
            for (const QString& type : data->formats()) {
                const QByteArray bytes = data->data(type);
                selection.push_back({type.toStdString(), std::vector<std::uint8_t>(bytes.begin(), bytes.end())});
            }
        if (!d.sender->offerSelection(std::move(selection)))
            return DirectOutcome::failed;
    } else if (const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
        // Qt keeps its requests until its loop runs: the program pasting must find the
        // picture's owner already there.
        syncDisplay(x11->display());
    }
    return sent(d.sender->paste());
}

} // namespace gui

// Direct mode's window and its choice of how to type: the main window out of the focus
// and above the others, the key sender the desktop allows, the clipboard where none.
#include "gui/direct.h"

#include "gui/directkeys.h"
#include "gui/gui.h"
#include "gui/runtime.h"

#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>


#include <memory>
#include <vector>

namespace gui {

namespace {

// Long enough for any program to have read the keys sent before it: only then may the
// borrowed keycodes be given back.
constexpr int restoreAfterMilliseconds = 2000;

struct Direct {
    DirectWay way = DirectWay::off;
    std::unique_ptr<KeySender> sender;
    std::unique_ptr<QTimer> restore;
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

// Qt makes the X window anew after a change of flags, and gives every new one
// WM_TAKE_FOCUS: taken away again each time.
class NoTakeFocus : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if ((event->type() == QEvent::WinIdChange || event->type() == QEvent::Show) && watched->isWidgetType())
            offerTakeFocusFor(static_cast<QWidget*>(watched), false);
        return false;
    }
};

// The window keeps its place: Qt shows a window anew when its flags change.
void keepOutOfFocus(bool on)
{
    QWidget* window = mainWindowWidget();
    if (!window)
        return;
    static NoTakeFocus filter;
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        if (on)
            window->installEventFilter(&filter);
        else
            window->removeEventFilter(&filter);
    }
    const QPoint place = window->pos();
    const bool shown = window->isVisible();
    window->setAttribute(Qt::WA_ShowWithoutActivating, on);
    // On X11 this clears the window's input hint: the window manager gives it no focus
    // when clicked, and the program being written in keeps its cursor.
    window->setWindowFlag(Qt::WindowDoesNotAcceptFocus, on);
    window->setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (shown) {
        window->move(place);
        window->show();
    }
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        offerTakeFocusFor(window, !on);
}

std::unique_ptr<KeySender> openSender()
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb"))
        return openX11KeySender();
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
// into another program.
bool ownWindowFocused()
{
    const QWidget* window = mainWindowWidget();
    return window && window->isActiveWindow();
}

DirectOutcome sent(bool ok)
{
    if (!ok)
        return DirectOutcome::failed;
    typedJustNow();
    return DirectOutcome::typed;
}

} // namespace

DirectWay setDirectMode(bool on)
{
    Direct& d = direct();
    if (on == (d.way != DirectWay::off))
        return d.way;
    if (!on) {
        d.restore.reset();
        d.sender.reset(); // gives the borrowed keycodes back
        d.way = DirectWay::off;
        keepOutOfFocus(false);
        return d.way;
    }
    d.sender = openSender();
    d.way = !d.sender ? DirectWay::clipboard
            : QGuiApplication::platformName() == QLatin1String("xcb") ? DirectWay::x11Keys
                                                                       : DirectWay::waylandKeys;
    keepOutOfFocus(true);
    return d.way;
}

DirectWay directWay() { return direct().way; }

DirectOutcome typeInto(std::u16string_view text)
{
    Direct& d = direct();
    if (d.way == DirectWay::off)
        return DirectOutcome::failed;
    if (!d.sender)
        return putClipboardText(text) ? DirectOutcome::onClipboard : DirectOutcome::failed;
    if (ownWindowFocused())
        return DirectOutcome::ownWindowFocused;
    return sent(d.sender->typeText(text));
}

DirectOutcome eraseBefore(int count)
{
    Direct& d = direct();
    if (!d.sender)
        return DirectOutcome::failed;
    if (ownWindowFocused())
        return DirectOutcome::ownWindowFocused;
    return sent(d.sender->backspace(count));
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
    return sent(d.sender->paste());
}

} // namespace gui

// The compact keyboard of direct mode. On X11 the strip is a window of its own that the
// window manager treats as a panel: never focused, above the others, its strut keeping
// maximised windows clear of it. Under a wlroots compositor a window of our own would take
// the focus, so the strip is drawn through the layer surface direct mode already shows the
// window through. Qt has no call for a strut: it is set on Qt's own X connection with
// libxcb, which Qt's X11 plugin has loaded.
#include "gui/dock.h"

#include "gui/directkeys.h"
#include "gui/runtime.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <qpa/qplatformscreen.h>
#include <qpa/qplatformwindow.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <dlfcn.h>
#include <memory>

namespace gui {

namespace {

// The window's own key size, and the strip's tighter gaps, in logical pixels at full scale.
constexpr int keyWidth = 50, keyHeight = 24, gap = 4, margin = 4;
constexpr int backKeyCells = 2;
constexpr double scaleStep = 0.05;

int rounded(double value) { return static_cast<int>(std::lround(value)); }

} // namespace

DockGrid dockGrid(int screenWidth, int screenHeight, int keyCount)
{
    const int cells = keyCount + backKeyCells;
    DockGrid grid;
    for (double scale = 1;; scale -= scaleStep) {
        scale = std::max(scale, minimumDockScale);
        const double stepX = (keyWidth + gap) * scale, stepY = (keyHeight + gap) * scale;
        grid.scale = scale;
        grid.columns =
            std::max(backKeyCells, static_cast<int>((screenWidth - 2 * margin * scale + gap * scale) / stepX));
        grid.rows = (cells + grid.columns - 1) / grid.columns;
        grid.width = screenWidth;
        grid.height = rounded(grid.rows * stepY - gap * scale + 2 * margin * scale);
        if (3 * grid.height <= screenHeight || scale <= minimumDockScale)
            break;
    }
    // The keys' block centred across the strip; the back key at the right end of the last row.
    const double stepX = (keyWidth + gap) * grid.scale, stepY = (keyHeight + gap) * grid.scale;
    const double blockWidth = grid.columns * stepX - gap * grid.scale;
    const double left = (grid.width - blockWidth) / 2, top = margin * grid.scale;
    const auto cell = [&](int column, int row, int span) {
        const int x = rounded(left + column * stepX), y = rounded(top + row * stepY);
        return DockCell{x, y, rounded(left + (column + span) * stepX - gap * grid.scale) - x,
                        rounded(top + row * stepY + keyHeight * grid.scale) - y};
    };
    for (int i = 0; i < keyCount; ++i)
        grid.keys.push_back(cell(i % grid.columns, i / grid.columns, 1));
    grid.keys.push_back(cell(grid.columns - backKeyCells, grid.rows - 1, backKeyCells));
    return grid;
}

namespace {

// The strip's window. Its close box, where it has one, brings the main window back: the
// writer closing the strip means to leave it, not to quit.
class DockWindow : public QWidget {
public:
    explicit DockWindow(int backId)
        : backId_(backId)
    {
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        event->ignore();
        postEvent(clickEvent, backId_);
    }

private:
    int backId_;
};

struct Dock {
    std::unique_ptr<DockWindow> window;
    DockShown shown = DockShown::none;
    DockLayout layout; // what it shows, to lay it out anew when the screen changes
};

Dock& dock()
{
    static Dock state;
    return state;
}

bool onX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

QFont scaled(QFont font, double factor)
{
    if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, rounded(font.pixelSize() * factor)));
    else if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * factor);
    return font;
}

void addKey(QWidget* window, const DockKey& key, const DockCell& cell, const QFont& font)
{
    auto* button = new QPushButton(toQString(key.caption), window); // owned by the window
    button->setGeometry(cell.x, cell.y, cell.width, cell.height);
    button->setFont(font);
    // A key that took the focus would take it from the program being written in.
    button->setFocusPolicy(Qt::NoFocus);
    const QString name = toQString(key.name.empty() ? key.caption : key.name);
    button->setToolTip(name);
    button->setAccessibleName(name);
    button->setProperty(dockKeyProperty, key.id);
    QObject::connect(button, &QPushButton::clicked, [id = key.id] { postEvent(clickEvent, id); });
}

// The X calls Qt does not make, through libxcb as Qt's plugin loaded it.
struct Xcb {
    decltype(&::xcb_intern_atom) internAtom = nullptr;
    decltype(&::xcb_intern_atom_reply) internAtomReply = nullptr;
    decltype(&::xcb_change_property) changeProperty = nullptr;
    decltype(&::xcb_flush) flush = nullptr;
};

const Xcb* xcb()
{
    static const Xcb* const loaded = []() -> const Xcb* {
        void* library = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
        if (!library)
            return nullptr;
        static Xcb functions;
        bool complete = true;
        const auto find = [&](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
            complete = complete && function;
        };
        find(functions.internAtom, "xcb_intern_atom");
        find(functions.internAtomReply, "xcb_intern_atom_reply");
        find(functions.changeProperty, "xcb_change_property");
        find(functions.flush, "xcb_flush");
        return complete ? &functions : nullptr;
    }();
    return loaded;
}

xcb_atom_t atom(const Xcb& x, xcb_connection_t* connection, std::string_view name)
{
    const xcb_intern_atom_cookie_t cookie =
        x.internAtom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data());
    xcb_intern_atom_reply_t* reply = x.internAtomReply(connection, cookie, nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return found;
}

// The room the strip keeps from other windows at its edge, in the root window's device
// pixels: the full strut and the partial one, which says which stretch of the edge it is.
bool setStrut(QWidget* window, DockEdge edge)
{
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    const Xcb* x = xcb();
    QScreen* screen = window->screen();
    if (!x11 || !x || !screen || !window->windowHandle())
        return false;
    xcb_connection_t* connection = x11->connection();
    // In the X server's own pixels, as the platform has them: a scaled screen's logical
    // sizes, rounded, can reach a pixel past the root window.
    const QPlatformWindow* native = window->windowHandle()->handle();
    const QPlatformScreen* nativeScreen = screen->handle();
    if (!native || !nativeScreen)
        return false;
    const QRect at = native->geometry();
    QRect root;
    for (const QPlatformScreen* sibling : nativeScreen->virtualSiblings())
        root |= sibling->geometry();
    const auto pixels = [](int value) { return static_cast<std::uint32_t>(std::max(value, 0)); };
    const std::uint32_t left = pixels(std::max(at.left(), root.left()));
    const std::uint32_t right = pixels(std::min(at.right(), root.right()));
    std::uint32_t strut[12] = {};
    if (edge == DockEdge::bottom) {
        strut[3] = pixels(root.bottom() + 1 - at.top());
        strut[10] = left, strut[11] = right;
    } else {
        strut[2] = pixels(at.bottom() + 1 - root.top());
        strut[8] = left, strut[9] = right;
    }
    const auto id = static_cast<xcb_window_t>(window->windowHandle()->winId());
    x->changeProperty(connection, XCB_PROP_MODE_REPLACE, id, atom(*x, connection, "_NET_WM_STRUT_PARTIAL"),
                      XCB_ATOM_CARDINAL, 32, 12, strut);
    x->changeProperty(connection, XCB_PROP_MODE_REPLACE, id, atom(*x, connection, "_NET_WM_STRUT"), XCB_ATOM_CARDINAL,
                      32, 4, strut);
    x->flush(connection);
    return true;
}

// A panel at the edge that the window manager never focuses: no input hint, no
// WM_TAKE_FOCUS (openbox focuses a window that offers it whatever its hint).
void makeX11Dock(QWidget* window, const QRect& at, DockEdge edge)
{
    window->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                           Qt::WindowStaysOnTopHint);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setGeometry(at);
    window->winId();
    // Given to the native window Qt has made: before it exists Qt drops the type.
    window->setAttribute(Qt::WA_X11NetWmWindowTypeDock);
    if (const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        offerTakeFocus(x11->display(), window->windowHandle()->winId(), false);
    setStrut(window, edge);
    window->show();
}

} // namespace

DockShown showDock(const DockLayout& layout)
{
    Dock& d = dock();
    QWidget* main = mainWindowWidget();
    QScreen* screen = main ? main->screen() : QGuiApplication::primaryScreen();
    if (!main || !screen)
        return DockShown::none;
    // A strip shown already gives way to the new one without the window coming back between.
    const std::unique_ptr<DockWindow> old = std::move(d.window);
    d.shown = DockShown::none;
    const QRect room = screen->geometry();
    const DockGrid grid = dockGrid(room.width(), room.height(), static_cast<int>(layout.keys.size()));
    d.window = std::make_unique<DockWindow>(layout.back.id);
    d.window->setWindowTitle(main->windowTitle());
    d.window->setWindowIcon(main->windowIcon());
    d.window->resize(grid.width, grid.height);
    const QFont font = scaled(layout.font ? layout.font->onControls : QGuiApplication::font(), grid.scale);
    for (std::size_t i = 0; i < layout.keys.size(); ++i)
        addKey(d.window.get(), layout.keys[i], grid.keys[i], font);
    addKey(d.window.get(), layout.back, grid.keys.back(), scaled(QGuiApplication::font(), std::max(grid.scale, 0.8)));
    d.window->ensurePolished();

    const int y = layout.edge == DockEdge::bottom ? room.bottom() + 1 - grid.height : room.top();
    if (onX11()) {
        makeX11Dock(d.window.get(), QRect(room.left(), y, grid.width, grid.height), layout.edge);
        d.shown = DockShown::x11Dock;
    } else if (showThroughDirectSurface(d.window.get(), layout.edge == DockEdge::top)) {
        d.shown = DockShown::layerSurface; // the main window is hidden already
    } else {
        // The compositor places the window; it may take the focus, as the window may on
        // the clipboard way.
        d.window->show();
        d.shown = DockShown::window;
    }
    if (d.shown != DockShown::layerSurface)
        main->hide();
    // A new resolution, a turned screen: the strip laid out anew for it, once Qt has
    // finished telling the change (the strip's window goes meanwhile).
    QObject::connect(screen, &QScreen::geometryChanged, d.window.get(), [] {
        QTimer::singleShot(0, [] {
            if (dock().shown != DockShown::none)
                showDock(DockLayout(dock().layout));
        });
    });
    if (&layout != &d.layout)
        d.layout = layout;
    return d.shown;
}

void hideDock()
{
    Dock& d = dock();
    if (d.shown == DockShown::none)
        return;
    const DockShown was = std::exchange(d.shown, DockShown::none);
    // Direct mode's surface shows the window again; without it (direct mode went off
    // meanwhile) the window shows itself.
    QWidget* main = mainWindowWidget();
    if (main && !(was == DockShown::layerSurface && showThroughDirectSurface(main, false)))
        main->show();
    d.window.reset();
}

DockShown dockShown() { return dock().shown; }

QWidget* dockWindow() { return dock().window.get(); }

} // namespace gui

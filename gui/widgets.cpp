// The window and its controls on Qt Widgets. Linked in, this part makes start() open
// a QApplication for them; a program without windows (the typesetter) links none of it.
#include "gui/gui.h"
#include "gui/runtime.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace gui {

namespace {

struct Control {
    std::unique_ptr<QWidget> widget;
    std::uint64_t serial; // creation order
};

struct Windows {
    bool started = false; // a QApplication is running
    std::unique_ptr<QWidget> window;
    std::map<int, Control> controls;
    std::uint64_t created = 0;
};

// Never destroyed, as the runtime's own state: when the display goes away, Qt ends the
// process with exit() from inside its event processing, and destroying widgets after
// Qt's own state is gone crashes. shutdown() closes the windows on the ordinary way out.
Windows& windows()
{
    static Windows* const instance = new Windows;
    return *instance;
}

constexpr int firstFreshControlId = firstFreshId;
int freshControlId()
{
    int id = firstFreshControlId;
    while (windows().controls.count(id))
        ++id;
    return id;
}

class MainWindow : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The window stays open: the program decides when to end.
    void closeEvent(QCloseEvent* event) override
    {
        event->ignore();
        postEvent(gui::closeEvent, 0);
    }
};

// Static text and image views report clicks as buttons do.
class ClickableLabel : public QLabel {
public:
    ClickableLabel(int id, QWidget* parent) : QLabel(parent), id_(id) {}

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QLabel::mouseReleaseEvent(event);
        if (rect().contains(event->position().toPoint()))
            postEvent(clickEvent, id_);
    }

private:
    int id_;
};

// Controls live in the main window; none can be made before it.
int placeControl(int id, std::unique_ptr<QWidget> widget, int x, int y, int width, int height)
{
    widget->setGeometry(x, y, width, height);
    widget->show();
    windows().controls[id] = Control{std::move(widget), ++windows().created};
    return id == 0 ? 1 : id;
}

// The id a new control takes, the old control under it freed; nothing for a bad id or
// when there is no window to put it in.
std::optional<int> takeControlId(int id)
{
    if (!windows().window || (id < 0 && id != freshId))
        return std::nullopt;
    if (id == freshId)
        return freshControlId();
    removeControl(id);
    return id;
}

std::unique_ptr<QGuiApplication> makeApplication(int& argc, char** argv)
{
    auto application = std::make_unique<QApplication>(argc, argv);
    windows().started = true;
    return application;
}

void closeWindows()
{
    Windows& w = windows();
    w.controls.clear();
    w.window.reset();
    w.started = false;
}

const bool windowsPartKnown = (setWindowsPart({&makeApplication, &closeWindows}), true);

} // namespace

QWidget* mainWindowWidget() { return windows().window.get(); }

std::vector<std::pair<int, QWidget*>> controls()
{
    std::vector<std::pair<std::uint64_t, std::pair<int, QWidget*>>> bySerial;
    for (const auto& [id, control] : windows().controls)
        bySerial.push_back({control.serial, {id, control.widget.get()}});
    std::sort(bySerial.begin(), bySerial.end());
    std::vector<std::pair<int, QWidget*>> ordered;
    for (const auto& entry : bySerial)
        ordered.push_back(entry.second);
    return ordered;
}

int makeWindow(int id, int x, int y, int width, int height, std::u16string_view title, std::uint32_t flags)
{
    Windows& r = windows();
    if (!r.started || id != 0 || width <= 0 || height <= 0)
        return 0;
    r.controls.clear();
    auto window = std::make_unique<MainWindow>(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                                            Qt::WindowMinimizeButtonHint |
                                                            Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    window->setWindowTitle(toQString(title));
    // No sizing border: the client area keeps its size; maximizing moves no control.
    window->setFixedSize(width, height);
    QScreen* screen = QGuiApplication::primaryScreen();
    if ((flags & windowCentred) && screen) {
        const QRect available = screen->availableGeometry();
        window->move(available.center() - QPoint(width / 2, height / 2));
    } else if (x != noPosition && y != noPosition) {
        window->move(x, y);
    }
    window->show();
    r.window = std::move(window);
    return 1;
}

int addButton(int id, int x, int y, int width, int height, std::u16string_view caption)
{
    const std::optional<int> taken = takeControlId(id);
    if (!taken)
        return 0;
    id = *taken;
    auto button = std::make_unique<QPushButton>(toQString(caption), windows().window.get());
    button->setFocusPolicy(Qt::NoFocus);
    QObject::connect(button.get(), &QPushButton::clicked, [id] { postEvent(clickEvent, id); });
    return placeControl(id, std::move(button), x, y, width, height);
}

int addTextLabel(int id, int x, int y, int width, int height, std::u16string_view text, std::uint32_t flags)
{
    const std::optional<int> taken = takeControlId(id);
    if (!taken)
        return 0;
    id = *taken;
    auto label = std::make_unique<ClickableLabel>(id, windows().window.get());
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setText(toQString(text));
    if (flags & sunkenEdge) {
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setLineWidth(1);
    }
    return placeControl(id, std::move(label), x, y, width, height);
}

int addImageView(int id, int x, int y, int width, int height, ImageHandle image)
{
    const std::optional<int> taken = takeControlId(id);
    if (!taken)
        return 0;
    id = *taken;
    auto view = std::make_unique<ClickableLabel>(id, windows().window.get());
    view->setFrameStyle(QFrame::NoFrame);
    view->setContentsMargins(0, 0, 0, 0);
    view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (const QImage* pixels = imagePixels(image)) {
        // The window never grows, so only the part of a long picture that lies inside it
        // is ever shown: the view holds that part alone.
        const double scale = windows().window->devicePixelRatioF();
        const int shownWidth = static_cast<int>(std::lround((windows().window->width() - x) * scale));
        const int shownHeight = static_cast<int>(std::lround((windows().window->height() - y) * scale));
        QPixmap pixmap = QPixmap::fromImage(
            pixels->width() > shownWidth || pixels->height() > shownHeight
                ? pixels->copy(0, 0, std::clamp(shownWidth, 1, pixels->width()),
                               std::clamp(shownHeight, 1, pixels->height()))
                : *pixels);
        // One image pixel to one screen pixel, whatever the scale of the screen.
        pixmap.setDevicePixelRatio(windows().window->devicePixelRatioF());
        view->setPixmap(pixmap);
        width = static_cast<int>(std::lround(pixels->width() / windows().window->devicePixelRatioF()));
        height = static_cast<int>(std::lround(pixels->height() / windows().window->devicePixelRatioF()));
    }
    return placeControl(id, std::move(view), x, y, width, height);
}

bool setControlText(int id, std::u16string_view text)
{
    auto found = windows().controls.find(id);
    if (found == windows().controls.end())
        return false;
    QWidget* widget = found->second.widget.get();
    if (auto* button = qobject_cast<QPushButton*>(widget))
        button->setText(toQString(text));
    else if (auto* label = qobject_cast<QLabel*>(widget))
        label->setText(toQString(text));
    else
        return false;
    return true;
}

bool controlExists(int id) { return windows().controls.count(id) != 0; }

void removeControl(int id) { windows().controls.erase(id); }

void setControlFont(int id, FontHandle font)
{
    auto found = windows().controls.find(id);
    if (found == windows().controls.end())
        return;
    found->second.widget->setFont(font ? font->onControls : QGuiApplication::font());
}

} // namespace gui

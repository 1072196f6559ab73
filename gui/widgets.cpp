// The window and its controls on Qt Widgets. Linked in, this part makes start() open
// a QApplication for them; a program without windows (the typesetter) links none of it.
#include "gui/gui.h"
#include "gui/directkeys.h"
#include "gui/paste.h"
#include "gui/runtime.h"

#include <QApplication>
#include <QCloseEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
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

KeyPress keyPressOf(const QKeyEvent& event)
{
    KeyPress press;
    const int key = event.key();
    switch (key) {
    case Qt::Key_Space: press.key = Key::space; break;
    case Qt::Key_Return:
    case Qt::Key_Enter: press.key = Key::enter; break;
    case Qt::Key_Backspace: press.key = Key::backspace; break;
    case Qt::Key_Escape: press.key = Key::escape; break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: press.key = Key::tab; break;
    case Qt::Key_Left: press.key = Key::left; break;
    case Qt::Key_Right: press.key = Key::right; break;
    case Qt::Key_Home: press.key = Key::home; break;
    case Qt::Key_End: press.key = Key::end; break;
    case Qt::Key_Delete: press.key = Key::del; break;
    case Qt::Key_F1:
    case Qt::Key_Help: press.key = Key::help; break;
    case Qt::Key_Up: press.key = Key::up; break;
    case Qt::Key_Down: press.key = Key::down; break;
    case Qt::Key_PageUp: press.key = Key::pageUp; break;
    case Qt::Key_PageDown: press.key = Key::pageDown; break;
    case Qt::Key_F6: press.key = Key::f6; break;
    default: break;
    }
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        press.letter = static_cast<char>('a' + (key - Qt::Key_A));
    const Qt::KeyboardModifiers m = event.modifiers();
    press.modifiers = (m & Qt::ShiftModifier ? shiftModifier : 0) | (m & Qt::ControlModifier ? controlModifier : 0) |
                      (m & (Qt::AltModifier | Qt::MetaModifier) ? altModifier : 0);
    // Under Ctrl, X gives control characters as the text: they type nothing.
    const QString text = event.text();
    if (!(m & Qt::ControlModifier) && !text.isEmpty() && (text.front().isPrint() || text.front().isSurrogate()))
        press.text = toU16(text);
    if (press.key == Key::other && !press.text.empty())
        press.key = Key::character;
    return press;
}

class MainWindow : public QWidget {
public:
    explicit MainWindow(Qt::WindowFlags flags) : QWidget(nullptr, flags)
    {
        // The buttons take the focus only when the program gives it to them, and pass
        // keys on to the window, which gets the keys and the input method's text.
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_InputMethodEnabled);
    }

protected:
    // The window stays open: the program decides when to end.
    void closeEvent(QCloseEvent* event) override
    {
        event->ignore();
        postEvent(gui::closeEvent, 0);
    }

    // Tab is the program's key, not a move of the focus.
    bool focusNextPrevChild(bool) override { return false; }

    void keyPressEvent(QKeyEvent* event) override
    {
        postEvent(gui::keyEvent, 0, keyPressOf(*event));
        event->accept();
    }

    void inputMethodEvent(QInputMethodEvent* event) override
    {
        if (!event->commitString().isEmpty())
            postEvent(inputTextEvent, 0, {}, toU16(event->commitString()));
        if (event->preeditString() != composing_) {
            composing_ = event->preeditString();
            postEvent(composingEvent, 0, {}, toU16(composing_));
        }
        event->accept();
    }

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override
    {
        switch (query) {
        case Qt::ImEnabled: return true;
        case Qt::ImHints: return static_cast<int>(Qt::ImhNoPredictiveText);
        default: return QWidget::inputMethodQuery(query);
        }
    }

private:
    QString composing_;
};

// Static text and image views report clicks as buttons do.
class ClickableLabel : public QLabel {
public:
    ClickableLabel(int id, QWidget* parent) : QLabel(parent), id_(id) {}

    void setContent(std::u16string text)
    {
        content_.text = std::move(text);
        show_();
    }

    void setTrailer(std::u16string text, const QFont& font, std::uint32_t colour, std::uint32_t flags)
    {
        content_.trailer = std::move(text);
        content_.trailerColour = colour;
        content_.trailerFlags = flags;
        trailerFont_ = font;
        show_();
    }

    const LabelContent& content() const { return content_; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QLabel::mouseReleaseEvent(event);
        if (rect().contains(event->position().toPoint()))
            postEvent(clickEvent, id_);
    }

private:
    // Plain text unless there is a trailer: then rich text, the label's own part still
    // as written, spaces and all.
    void show_()
    {
        if (content_.trailer.empty()) {
            setTextFormat(Qt::PlainText);
            setText(toQString(content_.text));
            return;
        }
        const std::uint32_t c = content_.trailerColour;
        const QString style = QStringLiteral("white-space:pre-wrap; font-family:'%1'; font-size:%2px; color:#%3%4")
                                  .arg(trailerFont_.family())
                                  .arg(trailerFont_.pixelSize() > 0 ? trailerFont_.pixelSize() : 16)
                                  .arg(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF), 6, 16, QChar(u'0'))
                                  .arg(content_.trailerFlags & underlined ? QStringLiteral("; text-decoration:underline")
                                                                          : QString());
        setTextFormat(Qt::RichText);
        setText(QStringLiteral("<span style=\"white-space:pre-wrap\">%1</span><span style=\"%2\">%3</span>")
                    .arg(toQString(content_.text).toHtmlEscaped(), style, toQString(content_.trailer).toHtmlEscaped()));
    }

    int id_;
    LabelContent content_;
    QFont trailerFont_;
};

std::unique_ptr<QGuiApplication> makeApplication(int& argc, char** argv)
{
    auto application = std::make_unique<QApplication>(argc, argv);
    windows().started = true;
    return application;
}

void closeWindows()
{
    endClipboardReads();
    Windows& w = windows();
    w.controls.clear();
    w.window.reset();
    w.started = false;
}

const bool windowsPartKnown = (setWindowsPart({&makeApplication, &closeWindows}), true);

} // namespace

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

QWidget* mainWindowWidget() { return windows().window.get(); }

QWidget* controlWidget(int id)
{
    const auto found = windows().controls.find(id);
    return found == windows().controls.end() ? nullptr : found->second.widget.get();
}

const LabelContent* labelContent(const QWidget* widget)
{
    const auto* label = dynamic_cast<const ClickableLabel*>(widget);
    return label ? &label->content() : lineDisplayContent(widget);
}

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
    auto window = std::make_unique<MainWindow>(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                               Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                                               Qt::WindowCloseButtonHint);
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
    if (!prepareForDirectMode(window.get()))
        window->show();
    window->setFocus(Qt::ActiveWindowFocusReason);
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
    watchButtonKeys(button.get());
    QObject::connect(button.get(), &QPushButton::clicked, [id] { postEvent(clickEvent, id); });
    return placeControl(id, std::move(button), x, y, width, height);
}

int addMenuButton(int id, int x, int y, int width, int height, std::u16string_view caption)
{
    const std::optional<int> taken = takeControlId(id);
    if (!taken)
        return 0;
    auto button = std::make_unique<QPushButton>(toQString(caption), windows().window.get());
    watchButtonKeys(button.get());
    button->setMenu(new QMenu(button.get()));
    return placeControl(*taken, std::move(button), x, y, width, height);
}

bool addMenuItem(int buttonId, int itemId, std::u16string_view submenu, std::u16string_view caption, bool checked)
{
    const auto found = windows().controls.find(buttonId);
    auto* button = found == windows().controls.end() ? nullptr : qobject_cast<QPushButton*>(found->second.widget.get());
    if (!button || !button->menu())
        return false;
    QMenu* menu = button->menu();
    if (!submenu.empty()) {
        const QString heading = toQString(submenu);
        QMenu* sub = nullptr;
        for (QAction* action : menu->actions())
            if (action->menu() && action->text() == heading)
                sub = action->menu();
        menu = sub ? sub : menu->addMenu(heading);
    }
    QAction* item = menu->addAction(toQString(caption));
    item->setCheckable(true);
    item->setChecked(checked);
    item->setProperty(menuItemProperty, itemId);
    QObject::connect(item, &QAction::triggered, [itemId] { postEvent(clickEvent, itemId); });
    return true;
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
    label->setContent(std::u16string(text));
    if (flags & sunkenEdge) {
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setLineWidth(1);
    }
    if (flags & opaque) {
        label->setAutoFillBackground(true);
        label->setMargin(12);
    }
    return placeControl(id, std::move(label), x, y, width, height);
}

namespace {

// Device pixels of the window from (x, y) to its right and bottom edges.
ViewRoom roomFrom(int x, int y)
{
    const double scale = windows().window->devicePixelRatioF();
    return {static_cast<int>(std::lround((windows().window->width() - x) * scale)),
            static_cast<int>(std::lround((windows().window->height() - y) * scale))};
}

// A view sized as a picture of these device pixels, showing the pixmap at its top-left.
int placeImageView(int id, int x, int y, int width, int height, const QImage* shown, int pictureWidth,
                   int pictureHeight)
{
    const std::optional<int> taken = takeControlId(id);
    if (!taken)
        return 0;
    id = *taken;
    auto view = std::make_unique<ClickableLabel>(id, windows().window.get());
    view->setFrameStyle(QFrame::NoFrame);
    view->setContentsMargins(0, 0, 0, 0);
    view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (shown) {
        QPixmap pixmap = QPixmap::fromImage(*shown);
        // One image pixel to one screen pixel, whatever the scale of the screen.
        pixmap.setDevicePixelRatio(windows().window->devicePixelRatioF());
        view->setPixmap(pixmap);
        width = static_cast<int>(std::lround(pictureWidth / windows().window->devicePixelRatioF()));
        height = static_cast<int>(std::lround(pictureHeight / windows().window->devicePixelRatioF()));
    }
    return placeControl(id, std::move(view), x, y, width, height);
}

} // namespace

ViewRoom imageViewRoom(int x, int y)
{
    if (!windows().window)
        return {0, 0};
    return roomFrom(x, y);
}

int addImageView(int id, int x, int y, int width, int height, ImageHandle image)
{
    const QImage* pixels = imagePixels(image);
    if (!pixels || !windows().window)
        return placeImageView(id, x, y, width, height, nullptr, 0, 0);
    // The window never grows, so only the part of a long picture that lies inside it
    // is ever shown: the view holds that part alone.
    const ViewRoom room = roomFrom(x, y);
    const QImage shown = pixels->width() > room.width || pixels->height() > room.height
                             ? pixels->copy(0, 0, std::clamp(room.width, 1, pixels->width()),
                                            std::clamp(room.height, 1, pixels->height()))
                             : *pixels;
    return placeImageView(id, x, y, width, height, &shown, pixels->width(), pixels->height());
}

int addPartialImageView(int id, int x, int y, int pictureWidth, int pictureHeight, ImageHandle part)
{
    return placeImageView(id, x, y, pictureWidth, pictureHeight, imagePixels(part), pictureWidth, pictureHeight);
}

bool setControlText(int id, std::u16string_view text)
{
    auto found = windows().controls.find(id);
    if (found == windows().controls.end())
        return false;
    QWidget* widget = found->second.widget.get();
    if (auto* button = qobject_cast<QPushButton*>(widget))
        button->setText(toQString(text));
    else if (auto* label = dynamic_cast<ClickableLabel*>(widget))
        label->setContent(std::u16string(text)); // its trailer stays
    else if (auto* other = qobject_cast<QLabel*>(widget))
        other->setText(toQString(text));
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

void setControlTooltip(int id, std::u16string_view text)
{
    if (auto found = windows().controls.find(id); found != windows().controls.end())
        found->second.widget->setToolTip(toQString(text));
}

void setControlAccessibleName(int id, std::u16string_view name)
{
    if (auto found = windows().controls.find(id); found != windows().controls.end())
        found->second.widget->setAccessibleName(toQString(name));
}

void setControlMarked(int id, bool marked)
{
    auto found = windows().controls.find(id);
    if (found == windows().controls.end() || !qobject_cast<QPushButton*>(found->second.widget.get()))
        return;
    QWidget* button = found->second.widget.get();
    if (button->property(markedProperty).toBool() == marked)
        return;
    button->setProperty(markedProperty, marked);
    QPalette palette = windows().window->palette();
    if (marked) {
        palette.setColor(QPalette::Button, QColor(255, 204, 64));
        palette.setColor(QPalette::ButtonText, Qt::black);
    }
    button->setPalette(palette);
}

void setLabelTrailer(int id, std::u16string_view text, FontHandle font, std::uint32_t colour, std::uint32_t flags)
{
    auto found = windows().controls.find(id);
    if (found == windows().controls.end())
        return;
    if (auto* label = dynamic_cast<ClickableLabel*>(found->second.widget.get()))
        label->setTrailer(std::u16string(text), font ? font->onControls : QGuiApplication::font(), colour, flags);
}

} // namespace gui

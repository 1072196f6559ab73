// The window and its controls on Qt Widgets. Linked in, this part makes start() open
// a QApplication for them; a program without windows (the typesetter) links none of it.
#include "gui/gui.h"
#include "files/files.h"
#include "gui/directkeys.h"
#include "gui/paste.h"
#include "gui/lineeditor.h"
#include "gui/fittingbutton.h"
#include "gui/runtime.h"
#include "gui/scaling.h"

#include <QApplication>
#include <QCloseEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace gui {

namespace {

struct Control {
    std::unique_ptr<QWidget> widget;
    std::uint64_t serial; // creation order
    Place design; // as the caller placed it, in the window's design
    bool naturalSize = false; // an image view: its pixels shown one to one, whatever the scale
    std::optional<QFont> font; // as the caller set it; else the application's
};

struct Windows {
    bool started = false; // a QApplication is running
    std::unique_ptr<QWidget> window;
    std::map<int, Control> controls;
    std::uint64_t created = 0;
    // A scalable window's design size, and how it is scaled into the client area now.
    bool scalable = false;
    int designWidth = 0, designHeight = 0;
    QPoint cascade; // this copy's offset from the first
    files::CopySlot copySlot; // held as long as the window
    Scaling scaling;
};

// The runtime's: when the display goes away, Qt ends the process with exit() from inside
// its event processing, which leaves main's runtime, and so the widgets, alone (destroying
// widgets after Qt's own state is gone crashes). shutdown() closes the windows on the
// ordinary way out.
Windows& windows() { return runtimePart<Windows>(); }

constexpr int firstFreshControlId = firstFreshId;
int freshControlId()
{
    int id = firstFreshControlId;
    while (windows().controls.count(id))
        ++id;
    return id;
}

} // namespace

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
    case Qt::Key_F7: press.key = Key::f7; break;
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

namespace {

QFont scaledFont(QFont font, double factor)
{
    if (factor == 1)
        return font;
    if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(font.pixelSize() * factor))));
    else
        font.setPointSizeF(font.pointSizeF() * factor);
    return font;
}

// The control where the window's scaling puts it, in its font at that scale.
void applyScaling(Control& control)
{
    const Scaling& s = windows().scaling;
    Place place = scaledPlace(control.design, s);
    if (control.naturalSize) {
        place.width = control.design.width;
        place.height = control.design.height;
    }
    control.widget->setGeometry(place.x, place.y, place.width, place.height);
    control.widget->setFont(scaledFont(control.font.value_or(QGuiApplication::font()), s.factor));
}

void rescale(int clientWidth, int clientHeight)
{
    Windows& w = windows();
    if (!w.scalable)
        return;
    w.scaling = scalingFor(clientWidth, clientHeight, w.designWidth, w.designHeight);
    for (auto& [id, control] : w.controls)
        applyScaling(control);
}

// The frame a window manager is likely to put around the window, until it says.
constexpr QMargins likelyFrame(6, 32, 6, 6);
// Each further copy of the program opens this far right and down of the one before.
constexpr int cascadeStep = 32;
constexpr int cascadeLength = 8; // then from the centre again

// The client area a scalable window of this design size gets inside the available area
// with this frame: the design size where it fits, else scaled down to fit whole.
QSize fittedClientSize(int designWidth, int designHeight, const QRect& available, const QMargins& frame)
{
    const double room =
        std::min(1.0, std::min(static_cast<double>(available.width() - frame.left() - frame.right()) / designWidth,
                               static_cast<double>(available.height() - frame.top() - frame.bottom()) / designHeight));
    return {static_cast<int>(std::floor(designWidth * room)), static_cast<int>(std::floor(designHeight * room))};
}

class MainWindow : public QWidget {
public:
    explicit MainWindow(Qt::WindowFlags flags)
        : QWidget(nullptr, flags)
    {
        // The buttons take the focus only when the program gives it to them, and pass
        // keys on to the window, which gets the keys and the input method's text.
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_InputMethodEnabled);
    }

    // Opened fitted to the screen: placed once the window manager has told its frame.
    void fitOnceFramed(const QRect& available)
    {
        available_ = available;
        fitPending_ = true;
    }

    // Put back where it was left: its frame's top-left there once the window manager has
    // told the frame. Until then a move places the client area, a title bar too high.
    void placeFrameOnceFramed(const QPoint& frameAt) { frameAt_ = frameAt; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        rescale(width(), height());
        keepInside();
    }

    void moveEvent(QMoveEvent* event) override
    {
        QWidget::moveEvent(event);
        keepInside();
    }

    // A window manager that frames the window where its client area was asked for moves
    // and resizes nothing: the frame is known by the first paint, once it is mapped.
    void paintEvent(QPaintEvent* event) override
    {
        QWidget::paintEvent(event);
        if (fitPending_ && !std::exchange(painted_, true))
            QMetaObject::invokeMethod(
                this, [this] { keepInside(); }, Qt::QueuedConnection);
    }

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
        if (opensOptionsMenu(*event)) {
            event->accept();
            return;
        }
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
    // Once the frame is known, the whole window, frame and all, within the available
    // area: smaller and moved where the frame guessed at start was too small.
    void keepInside()
    {
        if (!fitPending_ || frameGeometry().size() == size())
            return;
        fitPending_ = false;
        if (frameAt_)
            move(*std::exchange(frameAt_, std::nullopt));
        const QRect frame = frameGeometry();
        if (available_.contains(frame))
            return;
        const QMargins margins(geometry().left() - frame.left(), geometry().top() - frame.top(),
                               frame.right() - geometry().right(), frame.bottom() - geometry().bottom());
        const QSize fitted = fittedClientSize(windows().designWidth, windows().designHeight, available_, margins);
        if (fitted.width() < width() || fitted.height() < height())
            resize(fitted.boundedTo(size()));
        const QSize outer = frameGeometry().size().boundedTo(available_.size());
        const int x = std::clamp(frame.left(), available_.left(), available_.right() + 1 - outer.width());
        const int y = std::clamp(frame.top(), available_.top(), available_.bottom() + 1 - outer.height());
        move(x, y);
    }

    QString composing_;
    QRect available_;
    bool fitPending_ = false;
    std::optional<QPoint> frameAt_;
    bool painted_ = false;
};

// Static text and image views report clicks as buttons do.
class ClickableLabel : public QLabel {
public:
    ClickableLabel(int id, QWidget* parent)
        : QLabel(parent)
        , id_(id)
    {
    }

    void setContent(std::u16string text)
    {
        content_.text = std::move(text);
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
    void show_()
    {
        setTextFormat(Qt::PlainText);
        setText(toQString(content_.text));
    }

    int id_;
    LabelContent content_;
};

std::unique_ptr<QGuiApplication> makeApplication(int& argc, char** argv)
{
    auto application = std::make_unique<QApplication>(argc, argv);
    watchClipboard();
    windows().started = true;
    return application;
}

void closeWindows()
{
    endClipboardReads();
    Windows& w = windows();
    w.controls.clear();
    w.window.reset();
    w.copySlot = {};
    w.started = false;
}

void endNestedLoops()
{
    // A submenu is a popup over its menu: closed from the top down. One that refuses to
    // close ends the round, which must not spin.
    for (QWidget* popup = QApplication::activePopupWidget(); popup && popup->close();)
        popup = QApplication::activePopupWidget();
    for (QWidget* modal = QApplication::activeModalWidget(); modal && modal->close();)
        modal = QApplication::activeModalWidget();
}

} // namespace

const WindowsPart& windowsPart()
{
    static constexpr WindowsPart part{&makeApplication, &closeWindows, &endNestedLoops};
    return part;
}

// A caption too wide for its button in its font is drawn smaller to fit, rather than cut
// at both ends, but never below smallestCaptionPixels (at 96 dpi; a screen scaled
// further scales it too), the size at which it still reads: what does not fit then is cut
// at its end with an ellipsis. A caption in a font smaller than that, as the window's
// smallest scale gives, is drawn at that size as well.
FittedCaption fittedCaption(const QPushButton& button)
{
    QStyleOptionButton option;
    option.initFrom(&button);
    const int margin = button.style()->pixelMetric(QStyle::PM_ButtonMargin, &option, &button);
    const int frame = button.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &button);
    FittedCaption fitted{button.rect().adjusted(frame + margin / 2, frame, -frame - margin / 2, -frame), button.font(),
                         button.text(), false};
    const QString& text = button.text();
    if (text.isEmpty() || fitted.room.width() <= 0)
        return fitted;
    const double points = fitted.font.pointSizeF() > 0 ? fitted.font.pointSizeF() : fitted.font.pixelSize() * 0.75;
    const double smallest = smallestCaptionPixels * 0.75; // in points, at 96 dpi
    const double wide = QFontMetricsF(fitted.font).horizontalAdvance(text);
    if (wide <= fitted.room.width() && points >= smallest)
        return fitted;
    fitted.own = true;
    fitted.font.setPointSizeF(
        std::max(smallest, wide > fitted.room.width() ? points * fitted.room.width() / wide : points));
    fitted.text = QFontMetricsF(fitted.font).elidedText(text, Qt::ElideRight, fitted.room.width());
    return fitted;
}

void FittingButton::paintEvent(QPaintEvent* event)
{
    const FittedCaption fitted = fittedCaption(*this);
    if (!fitted.own) {
        QPushButton::paintEvent(event);
        return;
    }
    QStyleOptionButton option;
    initStyleOption(&option);
    QStylePainter painter(this);
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    painter.setFont(fitted.font);
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.drawText(fitted.room, Qt::AlignCenter | Qt::TextSingleLine, fitted.text);
}

// Controls live in the main window; none can be made before it.
int placeControl(int id, std::unique_ptr<QWidget> widget, int x, int y, int width, int height, bool naturalSize)
{
    Control control{std::move(widget), ++windows().created, {x, y, width, height}, naturalSize, std::nullopt};
    if (windows().scalable)
        applyScaling(control);
    else
        control.widget->setGeometry(x, y, width, height);
    control.widget->show();
    windows().controls[id] = std::move(control);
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

void keepNaturalSize(int id, int width, int height)
{
    if (auto found = windows().controls.find(id); found != windows().controls.end()) {
        found->second.design.width = width;
        found->second.design.height = height;
    }
}

void keepReadingOrder()
{
    if (const std::optional<int> help = controlNamed(helpName))
        controlWidget(*help)->raise();
    const std::optional<int> status = controlNamed(statusLineName);
    if (!status)
        return;
    for (const auto& [id, control] : windows().controls)
        if (dynamic_cast<LineEditor*>(control.widget.get())) {
            controlWidget(*status)->stackUnder(control.widget.get());
            return;
        }
}

std::optional<int> controlNamed(const char* name)
{
    for (const auto& [id, control] : windows().controls)
        if (control.widget->objectName() == QLatin1String(name))
            return id;
    return std::nullopt;
}

QWidget* controlWidget(int id)
{
    const auto found = windows().controls.find(id);
    return found == windows().controls.end() ? nullptr : found->second.widget.get();
}

const LabelContent* labelContent(const QWidget* widget)
{
    if (const auto* label = dynamic_cast<const ClickableLabel*>(widget))
        return &label->content();
    const auto* editor = dynamic_cast<const LineEditor*>(widget);
    return editor ? &editor->content() : nullptr;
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

base::Result<void> makeWindow(int id, int x, int y, int width, int height, std::u16string_view title,
                              std::uint32_t flags)
{
    Windows& r = windows();
    if (!r.started)
        return base::Failure{base::Fault::cannotStart, "no windows: the runtime was not started with them"};
    if (id != 0 || width <= 0 || height <= 0)
        return base::Failure{base::Fault::badUsage, "window " + std::to_string(id) + " of " + std::to_string(width) +
                                                        " x " + std::to_string(height)};
    r.controls.clear();
    installAccessibleFactory();
    auto window = std::make_unique<MainWindow>(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                               Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                                               Qt::WindowCloseButtonHint);
    window->setWindowTitle(toQString(title));
    QScreen* screen = QGuiApplication::primaryScreen();
    r.scalable = (flags & windowScalable) != 0;
    r.designWidth = width;
    r.designHeight = height;
    r.scaling = {};
    // Further copies of the program cascade, as window managers place new windows: each
    // one step further right and down, and smaller where the screen has no room for that.
    // The window it replaces lets its slot go first: a new window is no further copy.
    r.copySlot = {};
    if (r.scalable && (flags & windowCentred))
        r.copySlot = files::claimCopySlot("velomarin");
    const int copy = r.copySlot.number();
    const QPoint cascade = QPoint(cascadeStep, cascadeStep) * (copy % cascadeLength);
    r.cascade = cascade;
    if (r.scalable && screen) {
        const QRect available = screen->availableGeometry().adjusted(cascade.x(), cascade.y(), 0, 0);
        const QSize client = fittedClientSize(width, height, available, likelyFrame);
        window->setMinimumSize(std::min(client.width(), static_cast<int>(std::lround(width * minimumScale))),
                               std::min(client.height(), static_cast<int>(std::lround(height * minimumScale))));
        window->resize(client);
        r.scaling = scalingFor(client.width(), client.height(), width, height);
        window->fitOnceFramed(available);
        width = client.width();
        height = client.height();
    } else {
        // No sizing border: the client area keeps its size; maximizing moves no control.
        window->setFixedSize(width, height);
    }
    if ((flags & windowCentred) && screen) {
        const QRect available = screen->availableGeometry();
        QPoint at = available.center() - QPoint(width / 2, height / 2);
        if (r.scalable) {
            // A window's position is its frame's: the frame, as it is likely to be, centred
            // in what the cascade leaves.
            const QSize outer(width + likelyFrame.left() + likelyFrame.right(),
                              height + likelyFrame.top() + likelyFrame.bottom());
            const QSize spare = (available.size() - outer).expandedTo(QSize(0, 0));
            at = available.topLeft() + QPoint(spare.width() / 2, spare.height() / 2) + cascade;
            at.setX(std::min(at.x(), available.left() + spare.width()));
            at.setY(std::min(at.y(), available.top() + spare.height()));
        }
        window->move(at);
    } else if (x != noPosition && y != noPosition) {
        window->move(x, y);
    }
    if (!prepareForDirectMode(window.get()))
        window->show();
    window->setFocus(Qt::ActiveWindowFocusReason);
    r.window = std::move(window);
    return {};
}

std::optional<WindowPlace> windowPlace()
{
    const QWidget* w = windows().window.get();
    // A maximized or full-screen window's place is the screen's, not one to keep.
    if (!w || (w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return std::nullopt;
    return WindowPlace{w->x(), w->y(), w->width(), w->height()};
}

void placeWindow(const WindowPlace& place)
{
    QWidget* w = windows().window.get();
    if (!w || !windows().scalable || !w->screen())
        return;
    const QRect available = w->screen()->availableGeometry();
    const QSize room(available.width() - likelyFrame.left() - likelyFrame.right(),
                     available.height() - likelyFrame.top() - likelyFrame.bottom());
    const QSize size = QSize(place.width, place.height).boundedTo(room).expandedTo(w->minimumSize());
    const QSize outer =
        size + QSize(likelyFrame.left() + likelyFrame.right(), likelyFrame.top() + likelyFrame.bottom());
    const QPoint at = QPoint(place.x, place.y) + windows().cascade;
    const QPoint frameAt(
        std::clamp(at.x(), available.left(), std::max(available.left(), available.right() + 1 - outer.width())),
        std::clamp(at.y(), available.top(), std::max(available.top(), available.bottom() + 1 - outer.height())));
    w->resize(size);
    w->move(frameAt);
    static_cast<MainWindow*>(w)->placeFrameOnceFramed(frameAt);
}

int addButton(int id, int x, int y, int width, int height, std::u16string_view caption)
{
    const std::optional<int> taken = takeControlId(id);
    if (!taken)
        return 0;
    id = *taken;
    QWidget* panel = keyPanelFor(id);
    auto button = std::make_unique<FittingButton>(toQString(caption), panel ? panel : windows().window.get());
    watchButtonKeys(button.get());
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
// (x, y) is in the window's design: where its scaling puts it now counts.
ViewRoom roomFrom(int x, int y)
{
    const double scale = windows().window->devicePixelRatioF();
    const Place at = scaledPlace({x, y, 0, 0}, windows().scaling);
    return {static_cast<int>(std::lround((windows().window->width() - at.x) * scale)),
            static_cast<int>(std::lround((windows().window->height() - at.y) * scale))};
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
    return placeControl(id, std::move(view), x, y, width, height, true);
}

} // namespace

ViewRoom imageViewRoom(int x, int y, int pictureWidth, int pictureHeight)
{
    if (!windows().window)
        return {0, 0};
    const ViewRoom room = roomFrom(x, y);
    if (pictureWidth <= 0 || pictureHeight <= 0)
        return room;
    // A bar one way takes room the other way, which may then need a bar of its own.
    const int bar = scrollBarExtent();
    bool across = pictureWidth > room.width;
    const bool down = pictureHeight > room.height - (across ? bar : 0);
    across = across || (down && pictureWidth > room.width - bar);
    return {std::clamp(room.width - (down ? bar : 0), 1, pictureWidth),
            std::clamp(room.height - (across ? bar : 0), 1, pictureHeight)};
}

int addImageView(int id, int x, int y, int width, int height, ImageHandle image)
{
    const QImage* pixels = imagePixels(image);
    if (!pixels || !windows().window)
        return placeImageView(id, x, y, width, height, nullptr, 0, 0);
    // Only the part of a long picture that lies inside the window as it is now is
    // shown: the view holds that part alone (a window made larger shows more of it from
    // the next picture on).
    const ViewRoom room = roomFrom(x, y);
    const QImage shown = pixels->width() > room.width || pixels->height() > room.height
                             ? pixels->copy(0, 0, std::clamp(room.width, 1, pixels->width()),
                                            std::clamp(room.height, 1, pixels->height()))
                             : *pixels;
    return placeImageView(id, x, y, width, height, &shown, pixels->width(), pixels->height());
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
    Control& control = found->second;
    control.font = font ? std::optional<QFont>(font->onControls) : std::nullopt;
    control.widget->setFont(scaledFont(control.font.value_or(QGuiApplication::font()), windows().scaling.factor));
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

} // namespace gui

#include "gui/inspect.h"

#include "gui/gui.h"
#include "gui/runtime.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>

namespace gui::inspect {

namespace {

QWidget* control(int id)
{
    for (const auto& [controlId, widget] : controls())
        if (controlId == id)
            return widget;
    return nullptr;
}

std::u16string toU16(const QString& s) { return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), s.size()); }

} // namespace

std::vector<int> controlIds()
{
    std::vector<int> ids;
    for (const auto& [id, widget] : controls())
        ids.push_back(id);
    return ids;
}

std::optional<Geometry> controlGeometry(int id)
{
    const QWidget* w = control(id);
    if (!w)
        return std::nullopt;
    const QRect r = w->geometry();
    return Geometry{r.x(), r.y(), r.width(), r.height()};
}

std::u16string controlText(int id)
{
    const QWidget* w = control(id);
    if (const auto* button = qobject_cast<const QPushButton*>(w))
        return toU16(button->text());
    if (const auto* label = qobject_cast<const QLabel*>(w))
        return toU16(label->text());
    return {};
}

std::string controlFontFamily(int id)
{
    const QWidget* w = control(id);
    return w ? w->font().family().toStdString() : std::string();
}

int controlFontPixelSize(int id)
{
    const QWidget* w = control(id);
    return w ? w->font().pixelSize() : 0;
}

bool controlHasSunkenEdge(int id)
{
    const auto* frame = qobject_cast<const QFrame*>(control(id));
    return frame && frame->frameShadow() == QFrame::Sunken && frame->frameShape() != QFrame::NoFrame;
}

std::optional<Geometry> viewedImageSize(int id)
{
    const auto* label = qobject_cast<const QLabel*>(control(id));
    if (!label || label->pixmap().isNull())
        return std::nullopt;
    return Geometry{0, 0, label->pixmap().width(), label->pixmap().height()};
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

bool clickAt(int x, int y)
{
    QWidget* window = mainWindowWidget();
    if (!window)
        return false;
    QWidget* target = window->childAt(x, y);
    if (!target)
        target = window;
    const QPointF local = target->mapFrom(window, QPointF(x, y));
    const QPointF global = window->mapToGlobal(QPointF(x, y));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
    return true;
}

int pollEvent()
{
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
    const QByteArray bytes = data->data(QString::fromStdString(format));
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

} // namespace gui::inspect

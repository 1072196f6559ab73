// A picture wider than the window, seen a window's width at a time: the view holds only
// the slice in sight, and the program gives it the next slice when it is scrolled.
#include "gui/gui.h"
#include "gui/runtime.h"

#include <QLabel>
#include <QPixmap>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace gui {

namespace {

constexpr int scrollStep = 40; // device pixels an arrow of the bar moves

class ScrollingImageView : public QWidget {
public:
    ScrollingImageView(int id, int pictureWidth, QWidget* parent)
        : QWidget(parent)
        , id_(id)
        , pictureWidth_(pictureWidth)
        , picture_(new QLabel(this))
        , bar_(new QScrollBar(Qt::Horizontal, this))
    {
        picture_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        bar_->setFocusPolicy(Qt::NoFocus);
        bar_->setSingleStep(scrollStep);
        // Only the user's moves: the program's own answer sets the value without a signal.
        QObject::connect(bar_, &QScrollBar::valueChanged, [this](int value) {
            if (!answering_)
                postScrollEvent(id_, value);
        });
    }

    void showPart(int offset, const QImage* part)
    {
        const double scale = window()->devicePixelRatioF();
        if (part) {
            QPixmap pixmap = QPixmap::fromImage(*part);
            pixmap.setDevicePixelRatio(scale);
            picture_->setPixmap(pixmap);
        }
        const int shownWidth = part ? part->width() : 0;
        const int pictureHeight = part ? static_cast<int>(std::lround(part->height() / scale)) : 0;
        const int barHeight = bar_->sizeHint().height();
        picture_->setGeometry(0, 0, width(), pictureHeight);
        bar_->setGeometry(0, pictureHeight, width(), barHeight);
        answering_ = true;
        bar_->setRange(0, std::max(0, pictureWidth_ - shownWidth));
        bar_->setPageStep(std::max(1, shownWidth));
        bar_->setValue(offset);
        answering_ = false;
        resize(width(), pictureHeight + barHeight);
    }

    const QLabel* picture() const { return picture_; }
    QScrollBar* bar() { return bar_; }

protected:
    void wheelEvent(QWheelEvent* event) override
    {
        const QPoint turn = event->angleDelta();
        bar_->setValue(bar_->value() - (turn.x() != 0 ? turn.x() : turn.y()));
        event->accept();
    }

private:
    int id_;
    int pictureWidth_;
    QLabel* picture_; // owned as a child
    QScrollBar* bar_;
    bool answering_ = false;
};

} // namespace

const QLabel* scrollingViewPicture(const QWidget* widget)
{
    const auto* view = dynamic_cast<const ScrollingImageView*>(widget);
    return view ? view->picture() : nullptr;
}

bool scrollView(QWidget* widget, int offset)
{
    auto* view = dynamic_cast<ScrollingImageView*>(widget);
    if (!view)
        return false;
    view->bar()->setValue(offset);
    return true;
}

int addScrollingImageView(int id, int x, int y, int pictureWidth, int pictureHeight, int offset, ImageHandle part)
{
    const std::optional<int> taken = takeControlId(id);
    if (!taken)
        return 0;
    QWidget* window = mainWindowWidget();
    auto view = std::make_unique<ScrollingImageView>(*taken, pictureWidth, window);
    ScrollingImageView* shown = view.get();
    // As wide as the window has room for, in its pixels whatever its scale.
    const double scale = window->devicePixelRatioF();
    const int width = static_cast<int>(std::lround(imageViewRoom(x, y).width / scale));
    const int height = static_cast<int>(std::lround(pictureHeight / scale));
    const int placed = placeControl(*taken, std::move(view), x, y, width, height, true);
    shown->showPart(offset, imagePixels(part));
    return placed;
}

bool showImageViewPart(int id, int offset, ImageHandle part)
{
    ScrollingImageView* view = controlAs<ScrollingImageView>(id);
    if (!view)
        return false;
    view->showPart(offset, imagePixels(part));
    return true;
}

} // namespace gui

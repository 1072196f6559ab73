// A picture larger than the window, seen a window's room at a time: the view holds only
// the slice in sight, and the program gives it the next slice when it is scrolled. A
// QScrollArea would hold the whole picture, which can be far larger than the window's
// memory should be; the view's bars stand in for its.
#include "gui/gui.h"
#include "gui/runtime.h"

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace gui {

namespace {

constexpr int scrollStep = 40; // device pixels an arrow of a bar moves

class ScrollingImageView : public QWidget {
public:
    ScrollingImageView(int id, int pictureWidth, int pictureHeight, QWidget* parent)
        : QWidget(parent)
        , id_(id)
        , pictureWidth_(pictureWidth)
        , pictureHeight_(pictureHeight)
        , picture_(new QLabel(this))
        , across_(new QScrollBar(Qt::Horizontal, this))
        , down_(new QScrollBar(Qt::Vertical, this))
    {
        picture_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        setProperty(pictureViewProperty, true); // screen readers meet it as the picture it shows
        parent->installEventFilter(this);
        for (QScrollBar* bar : {across_, down_}) {
            bar->setFocusPolicy(Qt::NoFocus);
            bar->setSingleStep(scrollStep);
            // Only the user's moves: the program's own answer sets the value without a signal.
            QObject::connect(bar, &QScrollBar::valueChanged, [this] {
                if (!answering_)
                    postScrollEvent(id_, {across_->value(), down_->value()});
            });
        }
    }

    void showPart(ScrollPosition at, const QImage* part)
    {
        const double scale = window()->devicePixelRatioF();
        if (part) {
            QPixmap pixmap = QPixmap::fromImage(*part);
            pixmap.setDevicePixelRatio(scale);
            picture_->setPixmap(pixmap);
        }
        const int shownWidth = part ? part->width() : 0, shownHeight = part ? part->height() : 0;
        const int width = static_cast<int>(std::lround(shownWidth / scale));
        const int height = static_cast<int>(std::lround(shownHeight / scale));
        const bool across = pictureWidth_ > shownWidth, down = pictureHeight_ > shownHeight;
        const int bar = static_cast<int>(std::lround(scrollBarExtent() / scale));
        picture_->setGeometry(0, 0, width, height);
        across_->setVisible(across);
        down_->setVisible(down);
        across_->setGeometry(0, height, width, bar);
        down_->setGeometry(width, 0, bar, height);
        answering_ = true;
        across_->setRange(0, std::max(0, pictureWidth_ - shownWidth));
        across_->setPageStep(std::max(1, shownWidth));
        across_->setValue(at.x);
        down_->setRange(0, std::max(0, pictureHeight_ - shownHeight));
        down_->setPageStep(std::max(1, shownHeight));
        down_->setValue(at.y);
        answering_ = false;
        resize(width + (down ? bar : 0), height + (across ? bar : 0));
        keepNaturalSize(id_, this->width(), this->height());
    }

    const QLabel* picture() const { return picture_; }
    void scrollTo(ScrollPosition at)
    {
        across_->setValue(at.x);
        down_->setValue(at.y);
    }

protected:
    // A window of another size has other room: the program gives the slice that fits.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize && watched == parent())
            postScrollEvent(id_, {across_->value(), down_->value()});
        return false;
    }

    // The wheel scrolls down where the picture is taller than the view, else across.
    void wheelEvent(QWheelEvent* event) override
    {
        const QPoint turn = event->angleDelta();
        if (turn.x() != 0 || !down_->isVisible())
            across_->setValue(across_->value() - (turn.x() != 0 ? turn.x() : turn.y()));
        else
            down_->setValue(down_->value() - turn.y());
        event->accept();
    }

private:
    int id_;
    int pictureWidth_, pictureHeight_;
    QLabel* picture_; // owned as children
    QScrollBar* across_;
    QScrollBar* down_;
    bool answering_ = false;
};

} // namespace

int scrollBarExtent()
{
    const QWidget* window = mainWindowWidget();
    const double scale = window ? window->devicePixelRatioF() : 1;
    return static_cast<int>(std::lround(QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent) * scale));
}

const QLabel* scrollingViewPicture(const QWidget* widget)
{
    const auto* view = dynamic_cast<const ScrollingImageView*>(widget);
    return view ? view->picture() : nullptr;
}

bool scrollView(QWidget* widget, ScrollPosition at)
{
    auto* view = dynamic_cast<ScrollingImageView*>(widget);
    if (!view)
        return false;
    view->scrollTo(at);
    return true;
}

int addScrollingImageView(int id, int x, int y, int pictureWidth, int pictureHeight, ScrollPosition at,
                          ImageHandle part)
{
    const std::optional<int> taken = takeControlId(id);
    if (!taken)
        return 0;
    auto view = std::make_unique<ScrollingImageView>(*taken, pictureWidth, pictureHeight, mainWindowWidget());
    ScrollingImageView* shown = view.get();
    const int placed = placeControl(*taken, std::move(view), x, y, 1, 1, true);
    shown->showPart(at, imagePixels(part));
    return placed;
}

bool showImageViewPart(int id, ScrollPosition at, ImageHandle part)
{
    ScrollingImageView* view = controlAs<ScrollingImageView>(id);
    if (!view)
        return false;
    view->showPart(at, imagePixels(part));
    return true;
}

} // namespace gui

#pragma once

#include "gui/gui.h"

#include <QFont>
#include <QImage>
#include <QString>

#include <string_view>

#include <utility>
#include <vector>

class QWidget;

// Internal to the layer: what its Qt parts share.
namespace gui {

// One font at the two sizes it is shown at: on controls in 1/96-inch units, which the
// platform scales to the screen, and in images, in their own pixels at the display's dpi.
struct Font {
    QFont onControls;
    QFont inImages;
};

// Our UTF-16 as Qt's: the same units, copied.
QString toQString(std::u16string_view text);
const QImage* imagePixels(ImageHandle image);
QWidget* mainWindowWidget();
// The controls in creation order.
std::vector<std::pair<int, QWidget*>> controls();
// The next queued event's number (and its source becomes eventSource()), or 0.
int takeQueuedEvent();
void releaseImages();

} // namespace gui

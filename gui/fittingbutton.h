#pragma once

#include <QPushButton>

// Internal to the layer's widgets.
namespace gui {

// A push button whose caption, too wide for it in its font, is drawn smaller to fit
// rather than cut at both ends, down to a size that still reads (fittedCaption).
class FittingButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace gui

#pragma once

#include "gui/gui.h"
#include "gui/runtime.h"

#include <QFrame>
#include <QString>
#include <QTextLayout>

class QMouseEvent;

// Internal to the layer: the line editor, the window's one row of the line. It shows what
// the program gives it (showLine), draws the line with a text layout so that the font
// shapes it as it shapes the picture, scrolls sideways to keep the cursor in sight, sends
// the pointer's presses, drags and double-clicks as pointerEvent, and keeps what a screen
// reader hears of it (gui/accessible.cpp gives it its accessible text interface).
namespace gui {

class LineEditor : public QFrame {
public:
    LineEditor(int id, QWidget* parent);

    void showView(const LineView& view);
    const LabelContent& content() const { return content_; }
    // Where the cursor before the text's unit at the offset is drawn, in its own pixels.
    double cursorX(std::size_t offset);

    // What a screen reader hears: the line as words, with the caret at an offset in them;
    // a change is announced as the text that went and came, and the caret's move.
    void speak(const QString& text, int caret);
    const QString& spokenText() const { return spoken_; }
    int spokenCaret() const { return spokenCaret_; }
    // Whether the program has said anything for it to speak yet.
    bool speaks() const { return speaks_; }

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    std::size_t shownOffset(std::size_t offset) const;
    // The offset in the text for one in what is shown: within the insertion, the cursor.
    std::size_t textOffset(std::size_t shown) const;
    void post(PointerKind kind, const QMouseEvent& event);
    void freshen();
    void relayOut();
    qreal visibleWidth() const;
    qreal naturalWidth() const;
    qreal clampedScroll(qreal scroll) const;
    // The cursor and what is shown at it, all in sight: the end of the insertion first.
    void keepCursorInSight();
    QPointF textOrigin() const;

    int id_;
    LineView view_;
    LabelContent content_;
    QTextLayout layout_;
    qreal scroll_ = 0;
    bool stale_ = true;
    std::size_t lastDragOffset_ = 0;
    QString spoken_;
    int spokenCaret_ = 0;
    bool speaks_ = false;
};

} // namespace gui

#pragma once

#include "gui/gui.h"
#include "gui/runtime.h"

#include <QFrame>
#include <QString>
#include <QTextLayout>

#include <optional>

class QMouseEvent;
class QKeyEvent;
class QInputMethodEvent;

// Internal to the layer: the line editor, the window's line, a row for each line of its
// text. It shows what
// the program gives it (showLine), draws the line with a text layout so that the font
// shapes it as it shapes the picture, scrolls to keep the cursor in sight, sends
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
    // The offset in the text on the row `rows` away from the offset's, nearest it by x.
    std::optional<std::size_t> offsetOnRow(std::size_t offset, int rows);

    // What a screen reader hears: the line as words, with the caret and the selection in
    // them; a change is announced as the words that went and came, and the caret's move.
    void speak(SpokenView view);
    const SpokenView& spoken() const { return spoken_; }
    const QString& spokenText() const { return spokenText_; }
    // Where the line's character k (from 0) is drawn, in its own pixels (past the last,
    // where the next would be drawn), and the word being typed.
    QRect characterBox(std::size_t k);
    QRect typedBox();
    // The character (from 0) drawn at a point in its own pixels, or none.
    std::optional<std::size_t> characterAt(QPoint point);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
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
    bool readerSaysInsertion() const;
    bool readerSaysRemoval() const;
    // Words said once, by a notification of the editor's own.
    void sayAside(const QString& words);
    void freshen();
    void fitRows();
    void relayOut();
    qreal visibleWidth() const;
    qreal naturalWidth() const;
    qreal clampedScroll(qreal scroll) const;
    // The cursor and what is shown at it, all in sight: the end of the insertion first.
    void keepCursorInSight();
    QPointF textOrigin() const;
    // The rows, the text's lines: their height, the row an offset in what is shown lies
    // on, and the row drawn at a height in its own pixels (the nearest).
    qreal rowsHeight() const;
    QTextLine rowAt(int shown) const;
    QTextLine rowAtY(qreal y) const;

    int id_;
    LineView view_;
    LabelContent content_;
    QTextLayout layout_;
    qreal scroll_ = 0;
    qreal scrollY_ = 0;
    int placedHeight_ = 0;
    bool growing_ = false, grown_ = false;
    bool stale_ = true;
    std::size_t lastDragOffset_ = 0;
    SpokenView spoken_;
    QString spokenText_;
    // A change that a screen reader does not present by itself (it presents only those it
    // sees a cause for among its own keys) is said through the echo, a notification.
    QWidget* echo_ = nullptr;
    int lastKey_ = 0;
    Qt::KeyboardModifiers lastModifiers_;
};

} // namespace gui

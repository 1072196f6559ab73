/*
 * Draws the program's current line, with the text being typed spliced in at the cursor, and turns
 * mouse input on it into offsets in the program's text. A view arriving through showLine is only
 * stored and marked stale; freshen rebuilds the layout and scrolls the cursor into sight, so
 * whatever reads the layout has to call it first. Two kinds of offset run through the code: those
 * in the text and those in what is shown, which includes the insertion, with shownOffset and
 * textOffset converting between them. Drawing and hit-testing share textOrigin, so a point maps
 * back to what was painted there. Keys and input method events are handed on to the window.
 */
#include "gui/lineeditor.h"

#include <QApplication>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QFontMetricsF>
#include <QFrame>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>

namespace gui {

namespace {

constexpr int padding = 4; // between the frame and the text
constexpr int caretWidth = 2;
constexpr int maxRowsInSight = 4; // more scroll
const QColor hintColour(150, 150, 150);
constexpr qreal wheelStep = 0.5; // pixels scrolled per eighth of a degree of the wheel

// Red is in the lowest byte and blue in the third: 0xFF8000 gives red 0, green 128, blue 255.
QColor colourOf(std::uint32_t rgb) { return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF); }

} // namespace

LineEditor::LineEditor(int id, QWidget* parent)
    : QFrame(parent)
    , id_(id)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    // The focus stands here while one types, for screen readers to follow the line; the
    // keys and the input method's text go on to the window, which gives them to the
    // program. The window passes its own focus on to it.
    setFocusPolicy(Qt::StrongFocus);
    // Qt delivers input method events only to a widget with this attribute, so composing text in
    // the line depends on it.
    setAttribute(Qt::WA_InputMethodEnabled);
    setCursor(Qt::IBeamCursor);
    if (parent)
        parent->setFocusProxy(this);
}

void LineEditor::keyPressEvent(QKeyEvent* event)
{
    // Recorded before the event moves on to the window, so that the key is already known here
    // while the window handles it.
    lastKey_ = event->key();
    lastModifiers_ = event->modifiers();
    event->ignore(); // on to the window
}

void LineEditor::inputMethodEvent(QInputMethodEvent* event)
{
    // sendEvent delivers before it returns, so the event, which still belongs to the caller, is
    // valid throughout.
    if (QWidget* window = parentWidget())
        QCoreApplication::sendEvent(window, event);
}

QVariant LineEditor::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImEnabled: return true;
    case Qt::ImHints: return static_cast<int>(Qt::ImhNoPredictiveText);
    case Qt::ImCursorRectangle: {
        // The input method's list of words opens at the caret.
        auto* self = const_cast<LineEditor*>(this);
        // The query is const but may come between a change of the view and the next paint; without
        // this the rectangle would be computed from the old layout.
        self->freshen();
        const int shown = static_cast<int>(view_.cursor + view_.inserted.size());
        const QTextLine line = self->rowAt(shown);
        if (!line.isValid())
            return contentsRect();
        return QRect(QPointF(textOrigin().x() + line.cursorToX(shown), textOrigin().y() + line.y()).toPoint(),
                     QSize(caretWidth, static_cast<int>(std::ceil(line.height()))));
    }
    default: return QFrame::inputMethodQuery(query);
    }
}

QRect LineEditor::characterBox(std::size_t k)
{
    freshen();
    if (layout_.lineCount() == 0)
        return {};
    const QPointF origin = textOrigin();
    // Left and right are ordered by min and abs because in right-to-left text the later offset
    // lies further left. The box is never narrower than the caret, so an empty range still has a
    // place on screen.
    const auto box = [&](std::size_t fromShown, std::size_t toShown) {
        const QTextLine line = rowAt(static_cast<int>(fromShown));
        const qreal left = line.cursorToX(static_cast<int>(fromShown)),
                    right = line.cursorToX(static_cast<int>(toShown));
        return QRectF(origin.x() + std::min(left, right), origin.y() + line.y(),
                      std::max<qreal>(std::abs(right - left), caretWidth), line.height())
            .toAlignedRect();
    };
    const std::vector<std::size_t>& offsets = spoken_.offsets;
    // Neighbouring offsets bound a character, so there is one more offset than characters: with
    // {0, 1, 3}, character 1 spans units 1 to 3, and k = 2 falls through to the end position.
    if (k + 1 < offsets.size())
        return box(shownOffset(offsets[k]), shownOffset(offsets[k + 1]));
    // Past the last character: where the next one would go.
    const std::size_t end = view_.text.size() + view_.inserted.size();
    return box(end, end);
}

// Spans the insertion from the cursor on. With nothing inserted both edges coincide and the box is
// as wide as the caret.
QRect LineEditor::typedBox()
{
    freshen();
    const QTextLine line = rowAt(static_cast<int>(view_.cursor));
    if (!line.isValid())
        return {};
    const qreal left = line.cursorToX(static_cast<int>(view_.cursor)),
                right = line.cursorToX(static_cast<int>(view_.cursor + view_.inserted.size()));
    return QRectF(textOrigin().x() + left, textOrigin().y() + line.y(), std::max<qreal>(right - left, caretWidth),
                  line.height())
        .toAlignedRect();
}

std::optional<std::size_t> LineEditor::characterAt(QPoint point)
{
    freshen();
    const QTextLine line = rowAtY(point.y());
    if (!line.isValid() || !contentsRect().contains(point))
        return std::nullopt;
    const int shown = line.xToCursor(point.x() - textOrigin().x(), QTextLine::CursorOnCharacter);
    const std::size_t offset = textOffset(static_cast<std::size_t>(std::max(shown, 0)));
    const std::vector<std::size_t>& offsets = spoken_.offsets;
    // The first boundary beyond the offset ends the character hit: with {0, 1, 3}, offset 2 finds
    // the 3 at index 2 and gives character 1. Offset 3 finds no boundary beyond it, so there is no
    // character.
    const auto after = std::upper_bound(offsets.begin(), offsets.end(), offset);
    if (after == offsets.begin() || after == offsets.end())
        return std::nullopt;
    return static_cast<std::size_t>(after - offsets.begin() - 1);
}

void LineEditor::showView(const LineView& view)
{
    view_ = view;
    content_ = {view.text, view.inserted, view.insertedColour, view.insertedFlags, view.hint};
    // Laid out when next drawn or asked: a burst of clicks changes it many times
    // between two paints, and a long line costs its shaping each time.
    stale_ = true;
    // Counts the breaks in the view itself, so it needs no layout and can run while the layout is
    // stale.
    fitRows();
    update();
}

void LineEditor::fitRows()
{
    // A few rows in sight: the display grows down from its place over what lies below it
    // (never past the window), and is back in its place with one row.
    const auto rows = 1 + std::count(view_.text.begin(), view_.text.end(), u'\n') +
                      std::count(view_.inserted.begin(), view_.inserted.end(), u'\n');
    // The height is taken as the placed one only while not grown; otherwise the grown height would
    // become the base and the display could not shrink back.
    if (!grown_)
        placedHeight_ = height();
    int wanted = placedHeight_;
    if (rows > 1) {
        const qreal row = QFontMetricsF(font()).height();
        // With rows 20 pixels high and a frame of 1, three rows need 60 + 2 * (1 + 4) = 70 pixels;
        // six rows count as four and need 90. The window's lower edge may cut that down, but not
        // below the placed height.
        const int needed =
            static_cast<int>(std::ceil(std::min<qreal>(rows, maxRowsInSight) * row)) + 2 * (frameWidth() + padding);
        wanted = std::max(placedHeight_, needed);
        if (const QWidget* window = parentWidget())
            wanted = std::max(placedHeight_, std::min(wanted, window->height() - y()));
    }
    if (wanted == height())
        return;
    // Tells resizeEvent that this resize is the editor's own. Without it the grown height would be
    // taken for a new placement.
    growing_ = true;
    resize(width(), wanted);
    growing_ = false;
    grown_ = wanted != placedHeight_;
    if (grown_)
        raise();
}

// For the cursor's own offset this is the x before the insertion, not the caret's, which is drawn
// after it. Without a row it is the text's left edge.
double LineEditor::cursorX(std::size_t offset)
{
    freshen();
    const QTextLine line = rowAt(static_cast<int>(shownOffset(offset)));
    return textOrigin().x() + (line.isValid() ? line.cursorToX(static_cast<int>(shownOffset(offset))) : 0);
}

std::optional<std::size_t> LineEditor::offsetOnRow(std::size_t offset, int rows)
{
    freshen();
    const int shown = static_cast<int>(shownOffset(offset));
    const QTextLine from = rowAt(shown);
    if (!from.isValid())
        return std::nullopt;
    // rows may be negative to go up. A row outside the text gives no offset instead of the nearest
    // row, so the caller can tell that there was nowhere to go.
    const int row = from.lineNumber() + rows;
    if (row < 0 || row >= layout_.lineCount())
        return std::nullopt;
    const QTextLine to = layout_.lineAt(row);
    // Never past the break that ends the row: that offset is the next row's start.
    const bool broken = row + 1 < layout_.lineCount();
    // A row's length includes its break: in "ab\ncd" the first row starts at 0 with length 3, so
    // its last offset is 2, while the second, which has no break, goes up to 3 + 2 = 5.
    const int last = to.textStart() + to.textLength() - (broken ? 1 : 0);
    const int at = std::clamp(to.xToCursor(from.cursorToX(shown)), to.textStart(), last);
    return textOffset(static_cast<std::size_t>(at));
}

void LineEditor::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // A new font changes both the shaping and the row height, hence a new layout as well as a
        // new fit.
        stale_ = true;
        fitRows();
        update();
    }
}

void LineEditor::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // Rows do not wrap at the width, but the scroll depends on the room, so the cursor has to be
    // brought into sight again.
    stale_ = true;
    if (!growing_) {
        // Placed anew by the window's layout: that is its height with one row.
        grown_ = false;
        fitRows();
    }
}

void LineEditor::paintEvent(QPaintEvent* event)
{
    freshen();
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setClipRect(contentsRect());
    // Empty, the hint stands where the cursor would: light, so as not to pass for text.
    if (view_.text.empty() && view_.inserted.empty()) {
        painter.setPen(hintColour);
        painter.setFont(QApplication::font());
        painter.drawText(contentsRect().adjusted(padding, 0, -padding, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         toQString(view_.hint));
        return;
    }
    QVector<QTextLayout::FormatRange> selections;
    // The anchor may lie on either side of the cursor, depending on which way the selection was
    // made.
    const std::size_t from = std::min(view_.anchor, view_.cursor), to = std::max(view_.anchor, view_.cursor);
    if (from < to) {
        QTextLayout::FormatRange range;
        range.start = static_cast<int>(shownOffset(from));
        range.length = static_cast<int>(shownOffset(to) - shownOffset(from));
        range.format.setBackground(palette().color(QPalette::Highlight));
        range.format.setForeground(palette().color(QPalette::HighlightedText));
        selections.push_back(range);
    }
    const QPointF origin = textOrigin();
    layout_.draw(&painter, origin, selections);
    painter.setPen(palette().color(QPalette::Text));
    layout_.drawCursor(&painter, origin, static_cast<int>(view_.cursor + view_.inserted.size()), caretWidth);
}

void LineEditor::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        post(PointerKind::press, *event);
}

void LineEditor::mouseMoveEvent(QMouseEvent* event)
{
    // In a move event button() is always NoButton; the buttons held down are in buttons().
    if (event->buttons() & Qt::LeftButton)
        post(PointerKind::drag, *event);
}

void LineEditor::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        post(PointerKind::doubleClick, *event);
}

void LineEditor::wheelEvent(QWheelEvent* event)
{
    const QPoint turn = event->angleDelta();
    // Has to come before the scroll changes: a layout still pending would otherwise run at the
    // next paint and pull the view back to the cursor. The clamp needs the current widths too.
    freshen();
    // A common wheel notch is 120 eighths of a degree, so 60 pixels. A plain vertical wheel moves
    // the line sideways as well, since y is used when x is zero.
    scroll_ = clampedScroll(scroll_ - (turn.x() != 0 ? turn.x() : turn.y()) * wheelStep);
    update();
    event->accept();
}

// With the cursor at 3 and two units inserted, 3 stays 3 and 4 becomes 6. The cursor's own offset
// maps to the place before the insertion.
std::size_t LineEditor::shownOffset(std::size_t offset) const
{
    return offset <= view_.cursor ? offset : offset + view_.inserted.size();
}

// The way back from shownOffset: with the cursor at 3 and two units inserted, shown 3, 4 and 5 all
// give 3, and 6 gives 4.
std::size_t LineEditor::textOffset(std::size_t shown) const
{
    if (shown <= view_.cursor)
        return shown;
    if (shown >= view_.cursor + view_.inserted.size())
        return shown - view_.inserted.size();
    return view_.cursor;
}

void LineEditor::post(PointerKind kind, const QMouseEvent& event)
{
    freshen();
    const QTextLine line = rowAtY(event.position().y());
    const qreal x = event.position().x() - textOrigin().x();
    // A double-click picks the character under the pointer, the others the gap nearest it.
    const auto position =
        kind == PointerKind::doubleClick ? QTextLine::CursorOnCharacter : QTextLine::CursorBetweenCharacters;
    const int shown = line.isValid() ? line.xToCursor(x, position) : 0;
    const std::size_t offset = textOffset(static_cast<std::size_t>(std::max(shown, 0)));
    // Mouse moves come far more often than the offset changes, so a drag is posted only when it
    // reaches another offset. A press records its offset too, so a drag that has not left it posts
    // nothing.
    if (kind == PointerKind::drag && offset == lastDragOffset_)
        return;
    lastDragOffset_ = offset;
    postPointerEvent(id_, {kind, offset, (event.modifiers() & Qt::ShiftModifier) != 0});
}

void LineEditor::freshen()
{
    if (!stale_)
        return;
    // The order matters: keepCursorInSight measures the rows that relayOut has just made. Once
    // fresh, the scroll is left alone until something marks the layout stale again, which lets a
    // wheel scroll last.
    stale_ = false;
    relayOut();
    keepCursorInSight();
}

void LineEditor::relayOut()
{
    // The second substr starts at the smaller of cursor and size because substr throws when its
    // start lies beyond the end.
    std::u16string shown = view_.text.substr(0, view_.cursor) + view_.inserted +
                           view_.text.substr(std::min(view_.cursor, view_.text.size()));
    // The layout breaks rows at the line separator only; one code unit for one, so every
    // offset stays the text's.
    std::replace(shown.begin(), shown.end(), u'\n', char16_t{0x2028});
    layout_.clearLayout();
    layout_.setText(toQString(shown));
    layout_.setFont(font());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout_.setTextOption(option);
    QVector<QTextLayout::FormatRange> formats;
    for (const LineView::Mark& mark : view_.marked) {
        QTextLayout::FormatRange range;
        range.start = static_cast<int>(shownOffset(mark.offset));
        // The end is mapped separately from the start, since a mark across the cursor grows by the
        // insertion: with the cursor at 3 and two units inserted, a mark at 2 of length 3 is shown
        // from 2 to 7.
        range.length = static_cast<int>(shownOffset(mark.offset + mark.length) - shownOffset(mark.offset));
        range.format.setForeground(colourOf(mark.name ? view_.nameColour : view_.markColour));
        if (!mark.name) {
            range.format.setUnderlineStyle(QTextCharFormat::DotLine);
            range.format.setUnderlineColor(colourOf(view_.markColour));
        }
        formats.push_back(range);
    }
    if (!view_.inserted.empty()) {
        QTextLayout::FormatRange range;
        range.start = static_cast<int>(view_.cursor);
        range.length = static_cast<int>(view_.inserted.size());
        if (view_.insertedFont)
            range.format.setFont(view_.insertedFont->onControls);
        range.format.setForeground(colourOf(view_.insertedColour));
        range.format.setFontUnderline((view_.insertedFlags & underlined) != 0);
        formats.push_back(range);
    }
    layout_.setFormats(formats);
    layout_.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout_.createLine(); line.isValid(); line = layout_.createLine()) {
        // Far wider than a line of text, so that a row ends at its break and not at the width.
        line.setLineWidth(std::numeric_limits<int>::max() / 4);
        line.setPosition(QPointF(0, y));
        // Each row stands below the actual height of the one before, which can differ when a row
        // mixes fonts.
        y += line.height();
    }
    layout_.endLayout();
}

qreal LineEditor::visibleWidth() const { return std::max(1, contentsRect().width() - 2 * padding); }

qreal LineEditor::naturalWidth() const
{
    qreal widest = 0;
    // The caret's width is added so that scrolling fully right leaves room for a caret after the
    // last character.
    for (int i = 0; i < layout_.lineCount(); ++i)
        widest = std::max(widest, layout_.lineAt(i).naturalTextWidth() + caretWidth);
    return widest;
}

qreal LineEditor::clampedScroll(qreal scroll) const
{
    // Text 500 wide in a view of 300 scrolls from 0 to 200. The inner max keeps the upper bound
    // from going below 0 when the text fits, as std::clamp requires.
    return std::clamp(scroll, qreal{0}, std::max(qreal{0}, naturalWidth() - visibleWidth()));
}

void LineEditor::keepCursorInSight()
{
    const QTextLine line = rowAt(static_cast<int>(view_.cursor + view_.inserted.size()));
    if (!line.isValid())
        return;
    // Its row in sight, the rows before it as many as fit.
    const qreal room = contentsRect().height();
    if (line.y() < scrollY_)
        scrollY_ = line.y();
    if (line.y() + line.height() > scrollY_ + room)
        scrollY_ = line.y() + line.height() - room;
    // Also brings the scroll back when rows have gone and the old value would leave empty room
    // below the text.
    scrollY_ = std::clamp(scrollY_, qreal{0}, std::max(qreal{0}, rowsHeight() - room));
    const qreal start = line.cursorToX(static_cast<int>(view_.cursor));
    const qreal end = line.cursorToX(static_cast<int>(view_.cursor + view_.inserted.size())) + caretWidth;
    // Keeps some text visible around the cursor: 60 pixels in a view of 400, 25 in one of 100.
    const qreal margin = std::min(visibleWidth() / 4, qreal{60});
    if (start < scroll_ + margin)
        scroll_ = start - margin;
    // Checked after the start, so that the end wins when the insertion is wider than the view. In
    // a view of 400 with scroll 0, an end at 450 scrolls to 450 - 400 + 60 = 110.
    if (end > scroll_ + visibleWidth() - margin)
        scroll_ = end - visibleWidth() + margin;
    scroll_ = clampedScroll(scroll_);
}

QPointF LineEditor::textOrigin() const
{
    const QRect area = contentsRect();
    const qreal height = rowsHeight();
    // Rows that fit stand in the middle; more scroll up and down. One row stands as it
    // always has, from the top when it is taller than the room.
    const qreal top = height <= area.height()    ? (area.height() - height) / 2
                      : layout_.lineCount() <= 1 ? 0
                                                 : -std::round(scrollY_);
    // The scrolls are rounded so that the text moves by whole pixels.
    return {area.left() + padding - std::round(scroll_), area.top() + top};
}

qreal LineEditor::rowsHeight() const
{
    const int rows = layout_.lineCount();
    return rows == 0 ? 0 : layout_.lineAt(rows - 1).y() + layout_.lineAt(rows - 1).height();
}

QTextLine LineEditor::rowAt(int shown) const
{
    // The last row starting at or before it: a break ends its row, the offset after it is
    // the next row's start.
    QTextLine found;
    // In "ab\ncd" the rows start at 0 and 3, so offset 2 is on the first and 3 on the second. An
    // offset past the end gives the last row; the result is invalid only when there are no rows.
    for (int i = 0; i < layout_.lineCount(); ++i) {
        const QTextLine line = layout_.lineAt(i);
        if (line.textStart() > shown)
            break;
        found = line;
    }
    return found;
}

QTextLine LineEditor::rowAtY(qreal y) const
{
    const int rows = layout_.lineCount();
    if (rows == 0)
        return {};
    const qreal inText = y - textOrigin().y();
    const QTextLine first = layout_.lineAt(0);
    // Takes the first row's height for all: at 20 pixels a row, 45 pixels into the text is row 2.
    // Points above or below the text are clamped to the first or last row.
    const int row = first.height() > 0 ? static_cast<int>(std::floor(inText / first.height())) : 0;
    return layout_.lineAt(std::clamp(row, 0, rows - 1));
}

int addLineDisplay(int id, int x, int y, int width, int height)
{
    const std::optional<int> taken = takeControlId(id);
    if (!taken)
        return 0;
    // The editor is built with the id actually taken, because its pointer events carry that id to
    // the program. Returns 0 when no id could be had.
    return placeControl(*taken, std::make_unique<LineEditor>(*taken, mainWindowWidget()), x, y, width, height);
}

std::optional<std::size_t> lineOffsetOnRow(int id, std::size_t offset, int rows)
{
    LineEditor* editor = controlAs<LineEditor>(id);
    return editor ? editor->offsetOnRow(offset, rows) : std::nullopt;
}

bool showLine(int id, const LineView& view)
{
    LineEditor* editor = controlAs<LineEditor>(id);
    // An id that yields no line editor is reported as false, and nothing changes.
    if (!editor)
        return false;
    editor->showView(view);
    return true;
}

} // namespace gui

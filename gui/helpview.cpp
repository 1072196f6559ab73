// Help over the keys: a read-only text browser, which gives screen readers the text
// interface and its events, and takes the keyboard's focus while it is open so that a
// screen reader reads it at once.
#include "gui/gui.h"
#include "gui/runtime.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTextBrowser>

namespace gui {

namespace {

// Over the glyph and word keys, clear of the action keys, the status line and the display.
constexpr int helpX = 5, helpY = 5, helpWidth = 1340, helpHeight = 495;
constexpr int helpMargin = 12;

class HelpView : public QTextBrowser {
public:
    HelpView(QWidget* parent, const QString& text)
        : QTextBrowser(parent)
        , before_(QApplication::focusWidget())
    {
        setObjectName(helpName);
        setOpenLinks(false);
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        setLineWidth(1);
        setAutoFillBackground(true);
        document()->setDocumentMargin(helpMargin);
        setPlainText(text);
        // Named by its heading, its first line.
        setAccessibleName(text.section(QLatin1Char('\n'), 0, 0));
    }

    ~HelpView() override
    {
        // The focus goes back where it was before help took it.
        if (hasFocus() && before_)
            before_->setFocus(Qt::OtherFocusReason);
        else if (hasFocus() && mainWindowWidget())
            mainWindowWidget()->setFocus(Qt::OtherFocusReason);
    }

protected:
    // The keys that read on stay here; the others are the program's, as when the window
    // has the focus (Escape and F1 close help there).
    void keyPressEvent(QKeyEvent* event) override
    {
        switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End: QTextBrowser::keyPressEvent(event); return;
        default: break;
        }
        if (QWidget* window = mainWindowWidget())
            QCoreApplication::sendEvent(window, event);
        event->accept();
    }

    // A click that selects nothing closes help, after the click is done with it.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QTextBrowser::mouseReleaseEvent(event);
        if (event->button() == Qt::LeftButton && !textCursor().hasSelection())
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [] { showHelp({}); }, Qt::QueuedConnection);
    }

private:
    QPointer<QWidget> before_;
};

} // namespace

void showHelp(std::u16string_view text)
{
    if (const std::optional<int> shown = controlNamed(helpName))
        removeControl(*shown);
    if (text.empty() || !mainWindowWidget())
        return;
    const std::optional<int> id = takeControlId(freshId);
    if (!id)
        return;
    auto view = std::make_unique<HelpView>(mainWindowWidget(), toQString(text));
    HelpView* shown = view.get();
    placeControl(*id, std::move(view), helpX, helpY, helpWidth, helpHeight);
    shown->raise(); // over the keys
    shown->setFocus(Qt::OtherFocusReason);
}

bool helpShown() { return controlNamed(helpName).has_value(); }

} // namespace gui

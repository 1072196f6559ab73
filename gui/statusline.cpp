// The status line: one label of words under the action keys. To screen readers it is a
// notification, so that each new message is spoken once and no more.
#include "gui/gui.h"
#include "gui/runtime.h"

#include <QLabel>

namespace gui {

namespace {

// Left of the copy key (x 900), below the delete, space and clear keys (y 510 to 540)
// and above the text display (y 600), in the window's design.
constexpr int statusX = 30, statusY = 565, statusWidth = 860, statusHeight = 24;

std::optional<int> makeStatusLine(FontHandle font)
{
    const std::optional<int> id = takeControlId(freshId);
    if (!id)
        return std::nullopt;
    auto label = std::make_unique<QLabel>(mainWindowWidget());
    label->setObjectName(statusLineName);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    placeControl(*id, std::move(label), statusX, statusY, statusWidth, statusHeight);
    setControlFont(*id, font);
    keepReadingOrder();
    return id;
}

} // namespace

void showStatus(std::u16string_view words, bool announce, FontHandle font)
{
    std::optional<int> id = controlNamed(statusLineName);
    if (words.empty()) {
        if (id)
            removeControl(*id);
        return;
    }
    if (!id)
        id = makeStatusLine(font);
    auto* label = id ? qobject_cast<QLabel*>(controlWidget(*id)) : nullptr;
    if (!label)
        return;
    label->setText(toQString(words));
    if (announce)
        announceControl(*id);
}

} // namespace gui

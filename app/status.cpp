#include "app/status.h"

#include "app/ids.h"

#include <string>

namespace app {

namespace {

// Left of the copy key (x 900), below the delete, space and clear keys (y 510 to 540)
// and above the text display (y 600).
constexpr int statusX = 30, statusY = 565, statusWidth = 860, statusHeight = 24;

// Made the first time, updated in place after.
void show(std::u16string_view words)
{
    if (gui::setControlText(statusLineId, words))
        return;
    gui::addTextLabel(statusLineId, statusX, statusY, statusWidth, statusHeight, words, 0);
    gui::setControlFont(statusLineId, gui::fontHandle(wordsFont));
}

} // namespace

void showStatus(StatusLine& line, std::u16string_view words)
{
    line = {std::u16string(words), false};
    show(words);
}

void showNotice(StatusLine& line, std::u16string_view words)
{
    line.notice = true;
    show(words);
}

void endNotice(StatusLine& line)
{
    if (!line.notice)
        return;
    line.notice = false;
    if (line.lasting)
        show(*line.lasting);
    else
        gui::removeControl(statusLineId);
}

} // namespace app

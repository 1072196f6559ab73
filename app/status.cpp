#include "app/status.h"

#include "app/ids.h"

#include <optional>
#include <string>

namespace app {

namespace {

// Left of the copy key (x 900), below the delete, space and clear keys (y 510 to 540)
// and above the text display (y 600).
constexpr int statusX = 30, statusY = 565, statusWidth = 860, statusHeight = 24;

struct StatusLine {
    std::optional<std::u16string> lasting;
    bool notice = false;
};

StatusLine& status()
{
    static StatusLine line;
    return line;
}

// Made the first time, updated in place after.
void show(std::u16string_view words)
{
    if (gui::setControlText(statusLineId, words))
        return;
    gui::addTextLabel(statusLineId, statusX, statusY, statusWidth, statusHeight, words, 0);
    gui::setControlFont(statusLineId, gui::fontHandle(wordsFont));
}

} // namespace

void showStatus(std::u16string_view words)
{
    status() = {std::u16string(words), false};
    show(words);
}

void showNotice(std::u16string_view words)
{
    status().notice = true;
    show(words);
}

void endNotice()
{
    StatusLine& line = status();
    if (!line.notice)
        return;
    line.notice = false;
    if (line.lasting)
        show(*line.lasting);
    else
        gui::removeControl(statusLineId);
}

} // namespace app

#include "app/status.h"

#include "app/app.h"
#include "app/ids.h"

#include <string>

namespace app {

namespace {

// Left of the copy key (x 900), below the delete, space and clear keys (y 510 to 540)
// and above the text display (y 600).
constexpr int statusX = 30, statusY = 565, statusWidth = 860, statusHeight = 24;

enum class Spoken { now, before };

// Made the first time, updated in place after. Screen readers speak each new message
// once; the lasting words coming back after a notice were spoken before.
void show(std::u16string_view words, Spoken spoken = Spoken::now)
{
    if (!gui::setControlText(statusLineId, words)) {
        gui::addTextLabel(statusLineId, statusX, statusY, statusWidth, statusHeight, words, 0);
        gui::setControlFont(statusLineId, gui::fontHandle(wordsFont));
        orderControlsForReaders();
    }
    if (spoken == Spoken::now)
        gui::announceControl(statusLineId);
}

} // namespace

void showStatus(StatusLine& line, std::u16string_view words)
{
    line = {std::u16string(words), false, {}};
    show(words);
}

void showStatus(StatusLine& line, std::function<std::u16string()> say)
{
    const std::u16string words = say();
    line = {words, false, std::move(say)};
    show(words);
}

void sayStatusAgain(StatusLine& line)
{
    if (!line.lasting || !line.sayLasting)
        return;
    line.lasting = line.sayLasting();
    if (!line.notice)
        show(*line.lasting, Spoken::before);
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
        show(*line.lasting, Spoken::before);
    else
        gui::removeControl(statusLineId);
}

} // namespace app

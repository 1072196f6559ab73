/*
 * Shows words on the status line and keeps StatusLine in step with them. A notice covers the
 * lasting words without erasing them, so endNotice can bring them back.
 */
#include "app/status.h"

#include "app/app.h"
#include "app/ids.h"

#include <string>

namespace app {

namespace {

enum class Spoken { now, before };

// Screen readers speak each new message once; the lasting words coming back after a
// notice were spoken before.
void show(std::u16string_view words, Spoken spoken = Spoken::now)
{
    gui::showStatus(words, spoken == Spoken::now, gui::fontHandle(wordsFont));
}

} // namespace

void showStatus(StatusLine& line, std::u16string_view words)
{
    // The empty function drops an earlier sayLasting; otherwise a switch of language would bring
    // back the words replaced here.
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
    // Under a notice the new words are just stored; endNotice shows them later.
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
    // Without lasting words to return to, the line is emptied.
    line.notice = false;
    if (line.lasting)
        show(*line.lasting, Spoken::before);
    else
        gui::showStatus({}, false, nullptr);
}

} // namespace app

#include "app/app.h"
#include "app/status.h"
#include "words/textinput.h"
#include "app/typing.h"

#include "gui/gui.h"
#include "text/cursor.h"

namespace app {

void Shell::replaceSelection(text::GlyphText with)
{
    WindowState& s = state_;
    s.history.change(s.line, s.selection, s.selection.begin(), s.selection.end(), std::move(with));
}

namespace {

// The units [from, to) out of the line, the cursor then at the step it fell into.
void deleteUnits(WindowState& s, std::size_t from, std::size_t to)
{
    s.history.change(s.line, s.selection, from, to, {});
    const std::size_t stop = text::stopAtOrBefore(s.line, s.selection.cursor);
    s.selection = {stop, stop};
}

} // namespace

// One character as the line counts them, by the rule that takes the last one off the
// line's end, so that with the cursor there it does exactly that.
void Shell::deleteBefore()
{
    WindowState& s = state_;
    const std::size_t cursor = s.selection.cursor;
    if (!s.selection.empty())
        replaceSelection({});
    else
        deleteUnits(s, text::dropLastChar(s.line.substr(0, cursor)).size(), cursor);
}

void Shell::deleteAfter()
{
    WindowState& s = state_;
    const std::size_t cursor = s.selection.cursor;
    if (!s.selection.empty())
        replaceSelection({});
    else if (cursor < s.line.size())
        deleteUnits(s, cursor, cursor + (text::isHighSurrogate(s.line[cursor]) && cursor + 1 < s.line.size() ? 2 : 1));
}

void Shell::clearText()
{
    WindowState& s = state_;
    s.history.change(s.line, s.selection, 0, s.line.size(), {});
    s.selection = {};
}

void Shell::move(Motion motion, bool extend)
{
    const bool wordWasPending = !state_.pending.letters.empty();
    endWord();
    WindowState& s = state_;
    const text::GlyphText& line = s.line;
    const std::size_t from = s.selection.cursor;
    std::size_t to = from;
    // The rows are the text's lines: each break ends one.
    const std::size_t rowStart = from == 0 ? 0 : line.find_last_of(text::lineBreak, from - 1) + 1;
    const std::size_t rowEnd = std::min(line.find(text::lineBreak, from), line.size());
    switch (motion) {
    case Motion::left:
        // Without Shift, a selection collapses to the side the arrow points to.
        to = !extend && !s.selection.empty() ? s.selection.begin() : text::previousStop(line, from);
        break;
    case Motion::right: to = !extend && !s.selection.empty() ? s.selection.end() : text::nextStop(line, from); break;
    case Motion::home: to = rowStart; break;
    case Motion::end: to = rowEnd; break;
    case Motion::up:
    case Motion::down: {
        // Nearest by where the display draws it; past the first or last row, the text's end.
        // The word just put in is drawn first, for the display to measure the line as it is.
        if (wordWasPending)
            showPendingWord();
        const bool down = motion == Motion::down;
        const std::optional<std::size_t> onRow = gui::lineOffsetOnRow(textDisplayId, from, down ? 1 : -1);
        to = onRow ? text::nearestStop(line, std::min(*onRow, line.size())) : down ? line.size() : 0;
        break;
    }
    case Motion::wordLeft: to = text::previousWordStart(line, from); break;
    case Motion::wordRight: to = text::nextWordEnd(line, from); break;
    }
    s.selection = {extend ? s.selection.anchor : to, to};
}

void Shell::point(Pointer pointer, std::size_t offset, bool extend)
{
    endWord();
    WindowState& s = state_;
    if (pointer == Pointer::doubleClick) {
        const text::Unit unit = text::unitAt(s.line, offset);
        s.selection = {unit.offset, unit.offset + unit.length};
        return;
    }
    const std::size_t stop = text::nearestStop(s.line, std::min(offset, s.line.size()));
    s.selection = {extend || pointer == Pointer::drag ? s.selection.anchor : stop, stop};
}

void Shell::selectAll()
{
    endWord();
    state_.selection = {0, state_.line.size()};
}

void Shell::commitKnownWord()
{
    if (const auto glyph = commitWord(state_.pending); glyph && !glyph->empty())
        replaceSelection(*glyph);
}

void Shell::stepCompletion()
{
    PendingWord& word = state_.pending;
    const std::string stem = word.stem.empty() ? word.letters : word.stem;
    const std::string next = nextWordOf(stem, word.letters);
    if (next.empty())
        return;
    word = {next, stem};
    showNotice(state_.status, completionsNotice(wordsBeginningWith(stem), next));
}

bool Shell::completesPendingWord(char32_t codePoint) const
{
    for (const int key : keysBeginningWith(state_.pending.letters))
        if (glyphKeys[key].codePoint == codePoint)
            return true;
    return false;
}

void Shell::endWord()
{
    WindowState& s = state_;
    if (s.pending.letters.empty())
        return;
    commitKnownWord();
    if (s.pending.letters.empty())
        return;
    // No key has it: its letters go in, and the status line names it.
    const std::size_t at = s.selection.begin();
    replaceSelection(latinWord(s.pending.letters, at > 0 ? s.line[at - 1] : 0));
    if (!isName(static_cast<unsigned char>(s.pending.letters.front())))
        showNotice(s.status, unknownWordsNotice({s.pending.letters}));
    s.pending = {};
}

text::GlyphText Shell::selectedText() const
{
    const text::Selection& selection = state_.selection;
    return selection.empty() ? state_.line : state_.line.substr(selection.begin(), selection.end() - selection.begin());
}

void Shell::copyText()
{
    endWord();
    const text::GlyphText copied = selectedText();
    if (gui::putClipboardText(copied))
        showNotice(state_.status, copiedNotice(text::charCount(copied)));
}

} // namespace app

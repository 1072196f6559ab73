#include "app/app.h"
#include "app/direct.h"
#include "app/picturefile.h"
#include "app/status.h"
#include "app/textinput.h"
#include "app/typing.h"

#include "gui/gui.h"
#include "typeset/inkcache.h"

#include <new>

namespace app {

Shell::Refresh Shell::apply(const Intent& intent)
{
    WindowState& s = state_;
    switch (intent.act) {
    case Act::insertCharacter: text::appendText(s.line, text::fromCodePoint(intent.codePoint)); return Refresh::all;
    case Act::appendTwoSpaces: text::appendText(s.line, u"  "); return Refresh::all;
    case Act::deleteLast:
        gui::emptyClipboard();
        s.line = text::dropLastChar(s.line);
        return Refresh::all;
    case Act::clearLine:
        gui::emptyClipboard();
        s.line.clear();
        s.pending = {};
        showBlankPreview();
        return Refresh::all;
    case Act::copyText: gui::putClipboardText(s.line); return Refresh::none;
    case Act::render: typesetAndDeliver(); return Refresh::none;
    case Act::switchDirectMode: switchDirectMode(s.status); return Refresh::none;
    case Act::extendWord:
        s.pending.letters += static_cast<char>(intent.text.front());
        s.pending.unknown = false;
        return Refresh::all;
    case Act::eraseLetter:
        if (!s.pending.letters.empty())
            s.pending.letters.pop_back();
        s.pending.unknown = false;
        return Refresh::all;
    case Act::dropWord: s.pending = {}; return Refresh::all;
    case Act::commitWord: {
        if (s.pending.letters.empty())
            return Refresh::none;
        if (const auto glyph = commitWord(s.pending))
            text::appendText(s.line, *glyph);
        return Refresh::all;
    }
    case Act::completeWord: s.pending = {std::string(intent.text.begin(), intent.text.end()), false}; return Refresh::all;
    case Act::insertText: return insertText(intent.text);
    case Act::paste: return insertText(gui::clipboardText());
    case Act::compose: s.composing = intent.text; return Refresh::word;
    case Act::chooseLanguage: return chooseOption(intent);
    }
    return Refresh::none;
}

// Key characters and words go in the line, spaces as the space key makes them; the rest
// is left out and the status line says what until the next key, click or text.
Shell::Refresh Shell::insertText(std::u16string_view text)
{
    Refresh refresh = apply({Act::commitWord});
    const ReadText read = readTokiPona(toUtf8(text));
    if (!read.line.empty()) {
        text::appendText(state_.line, read.line);
        refresh = Refresh::all;
    }
    if (!read.leftOut.empty())
        showNotice(state_.status, leftOutNotice(read.leftOut));
    return refresh;
}

bool Shell::typesetAndDeliver()
{
    // The clipboard changes once, to the picture or, when none can be made, to nothing:
    // either way nothing old is left there to paste. The status line then says why, in
    // place of where the picture before it went.
    try {
        // The picture goes straight from its layout into its PNG, row by row: the window
        // never holds it whole, only the part the preview shows.
        const std::optional<typeset::SetText> set =
            typeset::setLines({state_.line}, typeset::Setting{}, glyphFont_, inks_);
        // The ink file has them now; the window need not hold them between pictures.
        inks_.forget();
        // As large as an image may be, as the typesetter's pictures are.
        std::vector<std::uint8_t> png = set && typeset::fitsAnImage(set->layout.width, set->layout.height)
                                            ? typeset::layoutPng(set->layout)
                                            : std::vector<std::uint8_t>{};
        if (!png.empty()) {
            deliverPicture(set->layout, std::move(png));
            return true;
        }
        gui::removeControl(previewId);
        gui::emptyClipboard();
        showStatus(state_.status,
                   noPictureReport(typeset::whyNoPicture({state_.line}, typeset::Setting{}, glyphFont_, inks_)));
    } catch (const std::bad_alloc&) {
        // The command fails as a whole: no preview, no picture kept, an empty clipboard.
        gui::removeControl(previewId);
        gui::dropImage(pictureSlot);
        gui::emptyClipboard();
        showStatus(state_.status, noPictureReport({typeset::NoPicture::noMemory, std::nullopt}));
    }
    return false;
}

} // namespace app

#include "typeset/install.h"

#include "font/fontdata.h"
#include "gui/gui.h"
#include "typeset/inkcache.h"

namespace typeset {

std::optional<GlyphFont> installGlyphFont(FontSlots slots) { return installGlyphFontAt(font::glyphFontPath(), slots); }

std::optional<GlyphFont> installGlyphFontAt(const std::string& path, FontSlots slots)
{
    if (path.empty())
        return std::nullopt;
    files::removeStaleTemporaryFiles(path);
    files::removeStaleTemporaryFiles(inkFileFor(path));
    // Only a file of exactly our bytes is registered: one damaged to the right length
    // would otherwise be used for good. Anything else there is replaced.
    if (!gui::addPrivateFont(path, font::glyphFontData())) {
        // Whether this write failed or not, another copy may have put the same bytes
        // there meanwhile: what is there decides.
        static_cast<void>(files::writeWholeFile(path, font::glyphFontData(), files::PathRule::replaceLink));
        if (!gui::addPrivateFont(path, font::glyphFontData()))
            return std::nullopt;
    }
    gui::makeFont(slots.large, font::glyphFontFace, font::largePoints, gui::fontProofQuality);
    if (slots.small >= 0)
        gui::makeFont(slots.small, font::glyphFontFace, font::smallPoints, gui::fontProofQuality);
    return GlyphFont{slots.large, path, true};
}

} // namespace typeset

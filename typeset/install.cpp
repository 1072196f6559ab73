#include "font/place.h"

#include "font/fontdata.h"
#include "gui/gui.h"

namespace font {

std::optional<GlyphFont> installGlyphFont(FontSlots slots) { return installGlyphFontAt(glyphFontPath(), slots); }

std::optional<GlyphFont> installGlyphFontAt(const std::string& path, FontSlots slots)
{
    if (path.empty())
        return std::nullopt;
    gui::removeStaleTemporaryFiles(gui::directoryOf(path));
    // Only a file of exactly our bytes is registered: one damaged to the right length
    // would otherwise be used for good. Anything else there is replaced.
    if (!gui::addPrivateFont(path, glyphFontData())) {
        if (const int file = gui::createOutputFile(gui::freshId, path)) {
            gui::writeBytes(file, glyphFontBytes, static_cast<std::int64_t>(glyphFontLength));
            gui::closeOutputFile(file);
        }
        if (!gui::addPrivateFont(path, glyphFontData()))
            return std::nullopt;
    }
    gui::makeFont(slots.large, glyphFontFace, largePoints, gui::fontProofQuality);
    if (slots.small >= 0)
        gui::makeFont(slots.small, glyphFontFace, smallPoints, gui::fontProofQuality);
    return GlyphFont{slots.large, path};
}

} // namespace font
